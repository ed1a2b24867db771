// The calculator as a job of an interactive shell: started in the
// background and brought to the foreground, or asked to end while it waits
// in the background. The test's pseudo-terminal has a small shell of the
// test's own as its session leader, which does with the job what a shell's
// job control does: its own process group, the terminal's foreground handed
// over with the modes the shell keeps for its jobs, SIGCONT, and the
// terminal taken back when the job stops.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/pty_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::reliability {
namespace {

enum class Job {
  kBroughtToTheForeground,  // `tabulon &` at a line editor's prompt, then `fg`
  kEndedWhileWaiting,       // `tabulon &`, then `kill %1` while it waits for the terminal
  kEndedWhileStopped,       // stopped from outside, then `kill %1` from the prompt
  kContinuedInTheBackground,  // stopped from outside, `bg`, then `fg`
  kSuspendedByCtrlZ,          // in the foreground, Ctrl-Z struck, then `fg`
};

// The shell's exit status: the job's, or one of these.
constexpr int kStoppedAgain = 250;  // the job stopped once more instead of ending
constexpr int kShellFailed = 251;

// Set before the fork; the shell runs in the child.
std::string job_program;
Job job_kind = Job::kBroughtToTheForeground;

// Waits for the job to stop or end; a job that stops when it should have
// ended is killed.
int WaitForJob(pid_t job, bool expect_stop) {
  int status = 0;
  if (::waitpid(job, &status, WUNTRACED) != job) return kShellFailed;
  if (WIFSTOPPED(status) == expect_stop) return expect_stop ? 0 : StatusOf(status);
  if (WIFSTOPPED(status)) {
    ::kill(-job, SIGKILL);
    ::waitpid(job, &status, 0);
    return kStoppedAgain;
  }
  return kShellFailed;
}

[[noreturn]] void Shell() {
  ::signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal back and forth
  struct termios cooked {};
  ::tcgetattr(STDIN_FILENO, &cooked);
  if (job_kind == Job::kBroughtToTheForeground) {
    struct termios editing = cooked;  // a line editor's modes at the prompt
    editing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &editing);
  }
  const bool foreground = job_kind == Job::kEndedWhileStopped || job_kind == Job::kContinuedInTheBackground ||
                          job_kind == Job::kSuspendedByCtrlZ;
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    if (foreground) ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::execl(job_program.c_str(), job_program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (job < 0) ::_exit(kShellFailed);
  ::setpgid(job, job);
  if (foreground) ::tcsetpgrp(STDIN_FILENO, job);  // the test stops it once it shows its screen
  if (WaitForJob(job, true) != 0) ::_exit(kShellFailed);
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());  // the prompt again
  if (job_kind == Job::kContinuedInTheBackground) {
    ::kill(-job, SIGCONT);  // `bg`: it needs the terminal, so it stops again
    if (WaitForJob(job, true) != 0) ::_exit(kShellFailed);
  }
  if (job_kind == Job::kBroughtToTheForeground || job_kind == Job::kContinuedInTheBackground ||
      job_kind == Job::kSuspendedByCtrlZ) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &cooked);  // the modes the shell keeps for its jobs
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);  // the test ends it with Ctrl-C
  } else {
    ::kill(-job, SIGTERM);  // as `kill %1` does for a stopped job
    ::kill(-job, SIGCONT);
  }
  const int status = WaitForJob(job, false);
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  ::_exit(status);
}

// Started in the background while the shell's line editor has the terminal,
// the program waits, stopped, until it is brought to the foreground, and
// gives back the modes it found then, not the line editor's.
TEST(JobControl, StartedInTheBackgroundItGivesBackTheModesOfTheForeground) {
  support::ScratchDir dir;
  job_program = BuiltProgram("tabulon");
  job_kind = Job::kBroughtToTheForeground;
  PtyRun shell(job_program, dir.path(), 80, 25, Shell);
  ASSERT_TRUE(shell.WaitFor("0."));
  shell.Send("\x03");
  EXPECT_EQ(shell.WaitExit(), 128 + SIGINT);
  EXPECT_TRUE(shell.ModesRestored()) << "lflag now " << std::hex << shell.Modes().c_lflag;
}

// Stopped from outside and continued in the background, the program stops
// again until it is in the foreground, and then shows its screen again and
// works as before.
TEST(JobControl, ContinuedInTheBackgroundItComesBackInTheForeground) {
  support::ScratchDir dir;
  job_program = BuiltProgram("tabulon");
  job_kind = Job::kContinuedInTheBackground;
  PtyRun shell(job_program, dir.path(), 80, 25, Shell);
  ASSERT_TRUE(shell.WaitFor("0."));
  shell.Mark();
  ::kill(-shell.ForegroundGroup(), SIGTSTP);
  ASSERT_TRUE(shell.WaitFor("0.")) << "repainted in the foreground";
  shell.Send("7x6=");
  EXPECT_TRUE(shell.WaitFor("42"));
  shell.Send("\x03");
  EXPECT_EQ(shell.WaitExit(), 128 + SIGINT);
  EXPECT_TRUE(shell.ModesRestored());
}

// Ctrl-Z suspends the run as the terminal's suspend key suspends any job
// (raw mode makes it a byte like any other): the terminal restored, the job
// stopped for the shell; `fg` brings the screen back, repainted, and the
// calculator works on.
TEST(JobControl, CtrlZSuspendsTheRunAndFgBringsItBack) {
  support::ScratchDir dir;
  job_program = BuiltProgram("tabulon");
  job_kind = Job::kSuspendedByCtrlZ;
  PtyRun shell(job_program, dir.path(), 80, 25, Shell);
  ASSERT_TRUE(shell.WaitFor("0."));
  shell.Send("12");
  shell.WaitQuiet(300);  // both keys worked (their frames hold only the changed cells)
  shell.Send("\x1a");
  ASSERT_TRUE(shell.WaitFor("\x1b[?1049l")) << "the terminal given back";
  ASSERT_TRUE(shell.WaitFor("\x1b[?1049h")) << "and taken again after fg";
  ASSERT_TRUE(shell.WaitFor("12.")) << "repainted whole";
  shell.Send("x2=");
  EXPECT_TRUE(shell.WaitFor("24"));
  shell.Send("\x03");
  EXPECT_EQ(shell.WaitExit(), 128 + SIGINT);
  EXPECT_TRUE(shell.ModesRestored());
}

// Without a shell that could continue it (the program leads the terminal's
// session itself: its group is orphaned), Ctrl-Z stops nothing: the
// terminal is given back and taken again at once.
TEST(JobControl, CtrlZWithoutAShellStopsNothing) {
  support::ScratchDir dir;
  PtyRun run(BuiltProgram("tabulon"), dir.path());
  ASSERT_TRUE(run.WaitFor("0."));
  run.Send("\x1a");
  ASSERT_TRUE(run.WaitFor("\x1b[?1049l"));
  ASSERT_TRUE(run.WaitFor("\x1b[?1049h")) << "back at once";
  run.Send("6x7=");
  EXPECT_TRUE(run.WaitFor("42"));
  EXPECT_EQ(run.SignalAndWait(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(run.ModesRestored());
}

// Asked to end while it waits in the background, or while stopped with the
// terminal given back, the program ends as after the signal at once: no
// stop to bring it to the foreground first, no message, the terminal left
// as the shell has it.
TEST(JobControl, AskedToEndInTheBackgroundItEndsWithoutTheForeground) {
  for (Job kind : {Job::kEndedWhileWaiting, Job::kEndedWhileStopped}) {
    SCOPED_TRACE(kind == Job::kEndedWhileWaiting ? "while waiting" : "while stopped");
    support::ScratchDir dir;
    job_program = BuiltProgram("tabulon");
    job_kind = kind;
    PtyRun shell(job_program, dir.path(), 80, 25, Shell);
    if (kind == Job::kEndedWhileStopped) {
      ASSERT_TRUE(shell.WaitFor("0."));
      ::kill(-shell.ForegroundGroup(), SIGTSTP);
    }
    EXPECT_EQ(shell.WaitExit(), 128 + SIGTERM);
    EXPECT_TRUE(shell.ModesRestored());
    EXPECT_EQ(shell.output().find("tabulon:"), std::string::npos) << shell.output();
    if (kind == Job::kEndedWhileWaiting) {
      EXPECT_EQ(shell.output(), "") << "the terminal never taken";
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "DISPLAY.SWP")));
  }
}

}  // namespace
}  // namespace tabulon::reliability
