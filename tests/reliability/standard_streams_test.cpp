// The standard streams through the real executables: a standard descriptor
// closed at start is held by /dev/null, so that DISPLAY.SWP never takes its
// number; output meant for a standard output that was closed or cannot be
// written, and a script from a standard input that was closed, end with a
// message on standard error and status 2; and no byte of a message reaches
// standard error as a control character.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/expect_failed_run.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::reliability {
namespace {

namespace fs = std::filesystem;

void CloseInput() { ::close(STDIN_FILENO); }
void CloseOutput() { ::close(STDOUT_FILENO); }
void FullOutput() { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); }

TEST(StandardStreams, OutputThatCannotBeWrittenAndAClosedScriptAreErrors) {
  struct Case {
    const char* name;
    const char* binary;
    std::vector<std::string> args;
    ChildSetup setup;
    const char* message;  // in what the program writes on standard error
  };
  const Case cases[] = {
      {"the answer of --keys, output closed", "tabulon", {"--keys", "1 + 2 ="}, CloseOutput, "standard output"},
      {"the script, input closed", "tabulon-gallery", {"--script", "-"}, CloseInput, "standard input"},
      {"the screen's end text, output full", "tabulon", {"--no-mouse", "--keys", "1"}, FullOutput, "No space"},
      {"the screen's end text, output closed", "tabulon", {"--no-mouse", "--keys", "1"}, CloseOutput,
       "standard output"},
      {"--version, output closed", "tabulon", {"--version"}, CloseOutput, "standard output"},
      {"--help, output full", "tabulon-gallery", {"--help"}, FullOutput, "No space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(c.binary), c.args, "", c.setup);
    ExpectFailedCleanly(run, dir, c.message);
  }
  // A script's dump with standard output closed.
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram(binary), {}, "click 24 12\ndump text\n", CloseOutput);
    ExpectFailedCleanly(run, dir, "standard output");
  }
}

// Standard output a non-blocking pipe (as another program may leave it)
// that its reader empties only after a while: the program waits for room,
// as a blocking pipe makes it wait, and writes every byte.
TEST(StandardStreams, ANonBlockingPipeThatFillsIsWaitedFor) {
  support::ScratchDir dir;
  std::string script = "click 24 12\n";
  for (int i = 0; i < 100; ++i) script += "dump text\n";  // about 200 KB, beyond a pipe's 64 KiB
  std::ofstream(dir.path() / "script.txt") << script;
  int fds[2] = {-1, -1};
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> args = {"--script", "script.txt"};
  const std::string program = BuiltProgram("tabulon");
  std::vector<char*> argv = ArgumentVector(program, args);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the pipe fills meanwhile
  std::string out;
  char bytes[4096];
  for (ssize_t n; (n = ::read(fds[0], bytes, sizeof bytes)) > 0;) out.append(bytes, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  EXPECT_EQ(StatusOf(wait_status), 0);
  const std::string first = out.substr(0, out.find('\n') + 1);
  ASSERT_GT(first.size(), 1u) << out;
  std::size_t dumps = 0;
  for (std::size_t at = 0; (at = out.find(first, at)) != std::string::npos; at += first.size()) ++dumps;
  EXPECT_EQ(dumps, 100u) << "every dump whole";
}

// While the program runs with standard output and error closed at start,
// both are /dev/null and DISPLAY.SWP has a descriptor of its own.
TEST(StandardStreams, ClosedDescriptorsAreHeldByDevNullWhileTheProgramRuns) {
  for (const char* binary : {"tabulon", "tabulon-gallery"}) {
    SCOPED_TRACE(binary);
    support::ScratchDir dir;
    PipedRun run(dir.path(), BuiltProgram(binary), [] {
      ::close(STDOUT_FILENO);
      ::close(STDERR_FILENO);
    });
    ASSERT_TRUE(run.WaitForFile(dir.path() / "DISPLAY.SWP"));
    const fs::path fds = "/proc/" + std::to_string(run.pid()) + "/fd";
    for (const char* fd : {"0", "1", "2"}) {
      std::error_code error;
      const fs::path target = fs::read_symlink(fds / fd, error);
      EXPECT_NE(target.filename(), "DISPLAY.SWP") << "descriptor " << fd;
      if (std::string(fd) != "0") {
        EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
      }
    }
    EXPECT_EQ(run.Finish("click 24 12\n"), 0);
  }
}

// Command-line arguments and a library's error text with escape sequences
// in them reach standard error escaped.
TEST(StandardStreams, MessagesShowControlBytesEscaped) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    ChildSetup setup;
  };
  const Case cases[] = {
      {"an unknown option", {"--x\x1b]0;X\a"}, nullptr},
      {"a bad option value", {"--colors", "\x1b[31m"}, nullptr},
      {"the window library's error", {"--window"}, [] { ::setenv("SDL_VIDEODRIVER", "\x1b[2J", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    const ProgramRun run = RunIn(dir.path(), BuiltProgram("tabulon"), c.args, "", c.setup);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("\\x1B"), std::string::npos) << run.err;
    for (const char byte : run.err) {
      const auto u = static_cast<unsigned char>(byte);
      EXPECT_TRUE(byte == '\n' || (u >= 0x20 && u < 0x7F)) << "byte " << int(u) << " in " << run.err;
    }
  }
}

}  // namespace
}  // namespace tabulon::reliability
