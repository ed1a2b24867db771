// The one run of a program that every host shares.
//
// A host is an adapter: a record of a few plain functions that put the
// emulated PC's screen in front of someone and bring their input back.
// RunHost does everything else, the same way for every host:
//
//   1. the script, when the run has one, is opened (a bad one: its message,
//      status 2, before anything else);
//   2. the adapter's `check` may refuse the run before anything is set up
//      (no terminal, an unusable option: its message, status 2);
//   3. the standard font is loaded (an adapter that cannot show the screen
//      without it refuses the run; a script's screenshots fail at their line
//      instead), the machine is reset and the options are applied: mouse
//      presence, heap limit, hold polls;
//   4. the ending signals are taken over (the one table in run_core.cpp):
//      the first asks the program to end through its normal end, as after
//      its off key, and wakes the one wait;
//   5. the adapter's `open` (a failure: its message, status 2);
//   6. the program runs (platform::RunProgram); whenever it polls for input
//      with nothing queued, the platform's pump calls the run core's one
//      wait (below);
//   7. the adapter's `close`, the signals given back;
//   8. what the program left on the screen (ScreenEndText) is written to
//      standard output (EndOfRun, host/core/process.h), and the exit status is
//      chosen: 128 + the ending signal; else 2 after a failed script (its
//      failure on standard error), a failed host allocation or end text that
//      cannot be written; else the program's own status.
//
// The one wait. A host is a display (HostDisplay) and a source of input
// (HostSource); with --script the run core adds the script as one more
// source (host/core/script.h), so headless is "no display + script" and a
// window with a script is "window + script". Whenever the program polls
// with nothing queued, the run core:
//   1. works typed keys (a key map's clicks, one whenever the queue runs dry);
//   2. presents (the display's `present`);
//   3. takes from every source (its `take`): while the program may not
//      block, after a poll of their descriptors that does not wait; about
//      to wait, without one (what a library has read already, such as the
//      window's events, must not wait behind the poll);
//   4. when nothing was posted and the program may block, waits once: one
//      poll of every source's descriptor and the wake pipe, until the
//      nearest deadline (the display's next change by itself, each source's
//      own deadline); a host without descriptors blocks in its `block`
//      instead. Then it takes from every source again and lets the program
//      run: the next poll presents what the wait changed.
// The program may block only once it has settled: it has polled
// kSettlePolls times without anything new after the last event's hold
// (passes of its main loop have drawn what the event changed, the start
// included); while it settles the run core presents and takes only every
// kSettleCheckPolls-th poll, since a poll of the program costs far less
// than a frame.
//
// Writing an adapter:
//   - `display` (both may be nullptr: no display): `present` shows what
//     changed since the last frame; `next_change_ms` is the time until the
//     picture changes by itself (blinking), -1 for never.
//   - `input` (may be empty): `descriptor` is polled for it where it has
//     one (-1: none now; the source is then taken after every wait, and a
//     deadline makes the wait short); `take(ready)` posts what has arrived
//     (platform/input.h's typed notifications; keys through DeliverHostKey)
//     and returns true when it posted something; `ready` says the
//     descriptor was readable (or hung up); `deadline_ms` is the time until
//     the source has something to do without its descriptor (a lone Esc
//     becoming the Esc key), 0 to let the program run on (a script's `wait`),
//     -1 for none. A take that finds the end asked for (HostEndRequested)
//     need not post: the run core looks.
//   - `block` (may be nullptr), for a host without descriptors (a browser
//     page that suspends the program's stack until a DOM event resumes it):
//     waits until input arrives or `timeout_ms` has passed (-1: no limit);
//     with 0 it only lets the host's own pending work run, if that is due,
//     while the program is busy. It returns after the resumption, never a
//     sleeping poll.
//   - `open` and `close` take and give back the host's device (terminal
//     modes, window, page); `close` runs after the program's end, whichever
//     end it was. An `open` that gives up because an ending signal came
//     while it waited leaves its error empty: the run ends as after that
//     signal.
//   - `abandon` (may be nullptr) is called from a signal handler when a
//     second ending signal arrives before the first one's end: only
//     async-signal-safe calls, and it leaves the process (_exit).
//   - A wait of the host's own (a terminal slow to take output) goes through
//     HostWaitFor, which watches the wake pipe beside its descriptor.
//   - Keys: every interactive host turns what it reports into the PC's
//     (scan code, character) pairs through the one key table (host/core/pc_keys.h)
//     and hands them to DeliverHostKey, the one place where a program's key
//     map (options.key_map, host/core/typed_keys.h) takes them over: each typed
//     key is then worked as a click on its on-screen key, one click whenever
//     the queue runs dry, and the program sees only the mouse. The person's
//     pointer goes to DeliverHostPointer (where the pointer returns to after
//     such clicks), its buttons' held state to DeliverHostButtons: the run
//     core keeps the last of each and posts only what changed, so a host
//     hands over what it reads and keeps no copy. A
//     pasted text goes whole to DeliverHostPaste, a character typed as text
//     to DeliverHostCharacter; a copy command takes HostCopyText.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/host.h"

namespace tabulon::host {

// Which host an adapter is, for the rows of the signal table that apply to
// some hosts only.
enum HostKind : std::uint8_t {
  kHeadlessHost = 1,
  kTerminalHost = 2,
  kWindowHost = 4,
  kPageHost = 8,  // the browser page: no signal reaches it
};

// What the run core found while it set up, for the adapter's `open`.
struct HostStart {
  bool have_standard_font = false;  // the system's console font is loaded
  bool scripted = false;            // a script is the input (a source of the run core's)
};

// What shows the program's screen; see "Writing an adapter" above.
struct HostDisplay {
  void (*present)() = nullptr;
  int (*next_change_ms)() = nullptr;
};

// One source of input; see "Writing an adapter" above.
struct HostSource {
  int (*descriptor)() = nullptr;
  bool (*take)(bool ready) = nullptr;
  int (*deadline_ms)() = nullptr;
};

struct HostAdapter {
  HostKind kind = kHeadlessHost;
  // True: without the standard font the host cannot show the screen, and the
  // run is refused.
  bool needs_standard_font = false;
  // Each may be nullptr where the host has nothing to do. The messages are
  // written as "program: message".
  bool (*check)(const HostOptions& options, std::string& error) = nullptr;
  bool (*open)(const HostOptions& options, const HostStart& start, std::string& error) = nullptr;
  void (*close)() = nullptr;
  void (*abandon)(int first_signal) = nullptr;
  HostDisplay display;
  HostSource input;
  void (*block)(int timeout_ms) = nullptr;
};

// Runs `program` in the host `adapter` stands for; returns the process's
// exit status. The script is options.script (a file, "-" standard input) or,
// when script_text is given, that text.
int RunHost(const HostAdapter& adapter, ProgramEntry program, const HostOptions& options,
            const std::string* script_text = nullptr);

// For the adapters while a run is on:

// Waits until `fd` has one of `events` (poll's), the wake pipe has a byte
// (an ending signal, WakeHost()) or `timeout_ms` has passed (-1: no limit);
// the revents of `fd`, 0 after a wake-up or the timeout, POLLNVAL when the
// wait itself failed.
short HostWaitFor(int fd, short events, int timeout_ms = -1);
// Async-signal-safe: a byte into the wake pipe (a resize, a resumed stop).
void WakeHost();
// Async-signal-safe: ends the run as the ending signal `signal_number` would
// (a hang-up found on the terminal itself is SIGHUP). The first ending only
// counts.
void EndHostAs(int signal_number);
// The ending signal the run ends with, 0 for none.
int HostEndSignal();
// True once the program has been asked to end (a signal, the window closed,
// the script's end).
bool HostEndRequested();

// A key struck in an interactive host, as the PC's keyboard gives it: into
// the program's input, or with a key map a click on its key (none for a key
// without a meaning).
void DeliverHostKey(std::uint8_t scan, std::uint8_t ch);
// The person's pointer over the cell at column, row (1-based; off the
// screen: the nearest cell on it). A cell equal to the last one delivered
// posts nothing; true when it posted.
bool DeliverHostPointer(int column, int row);
// The person's buttons now held (platform::MouseButton bits): a press or
// release is posted for each button that changed since the last delivery,
// releases first; true when it posted.
bool DeliverHostButtons(std::uint8_t held);
// The buttons delivered as held.
std::uint8_t HostButtonsHeld();
// Forgets the pointer cell and the buttons delivered: the next of each is
// posted whatever it is. Every run starts so.
void ResetHostInput();
// True while typed keys are worked through a key map.
bool HostTypesKeys();
// True when the key map gives a PC key a meaning (false without a map).
bool HostKeyHasMeaning(std::uint8_t scan, std::uint8_t ch);
// The key map's on-screen key of `index` (from 0), as KeyMap::key_name;
// false past the last and without a map.
bool HostKeyName(int index, const char*& spoken, const char*& keys);
// That on-screen key struck: worked as a typed key is (nothing without a map).
void DeliverHostNamedKey(int index);
// One character struck as text (a key that types it): typed as its key
// when it has one; control characters and characters without a PC key are
// dropped.
void DeliverHostCharacter(char32_t code_point);
// A pasted text (UTF-8), whole: held and typed key by key after what was
// typed before it, however long (host/core/typed_keys.h); a newline in it is
// Enter. False when it is refused (over kMaxPasteBytes, or too much pasted
// text still waits): nothing of it is typed, and HostPasteNotice says so.
bool DeliverHostPaste(std::string_view utf8);
// A paste a host could not take whole, noted as DeliverHostPaste's refusals
// are: over kMaxPasteBytes, too much pasted text waiting, or not had from
// the clipboard's owner in time.
enum class PasteRefusal : std::uint8_t { kTooLarge, kTooMuchHeld, kSlowOwner };
void RefuseHostPaste(PasteRefusal why);
// The notice of the run's last refused paste ("a paste was not typed: it
// is over 1048576 bytes"); empty when none was refused. The run core writes
// it to standard error after the run; a host that can show it meanwhile
// without touching the program's screen (a window's title) does.
std::string HostPasteNotice();
// What a copy command puts on the clipboard, in UTF-8: the key map's copy
// text (the calculator's display number); empty without one.
std::string HostCopyText();
// The program's result cell (KeyMap::locate_result) now; false while it
// shows none or has none.
bool HostResultCell(int& column, int& row);
// True when the program has a result cell at all (its key map names one).
bool HostNamesResultCell();
// What a screen reader announces, in UTF-8: the key map's spoken text, or
// the copy text when it has none.
std::string HostSpokenText();

}  // namespace tabulon::host
