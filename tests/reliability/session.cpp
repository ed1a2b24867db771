/*
 * Runs a whole program in this process, feeds it one event per pump call and checks its memory and
 * state around each event. RunSession sets up the platform, records the starting memory and
 * installs SessionPump, which the run calls back until the feeder is empty or a check has failed.
 * Both work on the one file-level session, so sessions can only run one after another, never
 * nested or in parallel. CheckCalculator and CheckGallery plug in as the session's extra check and
 * read the live registers and widget tables.
 */
#include "tests/reliability/session.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "calc/display.h"
#include "calc/engine.h"
#include "calc/program/calculator.h"
#include "calc/program/options.h"
#include "console/screen_stack.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "fault/fault_reporter.h"
#include "host/core/screen_text.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "swapstore/swap_store.h"
#include "toolkit/registry.h"
#include "toolkit/startup.h"

namespace tabulon::reliability {
namespace {

using platform::kBiosDataSegment;
using platform::Linear;

struct Span {
  std::uint32_t first, end;  // linear addresses, end exclusive
};

constexpr std::uint32_t Bda(std::uint16_t offset) { return Linear(kBiosDataSegment, offset); }

// What the program may change: the colour text page, the transfer area for
// BIOS tables, and the BIOS data area fields the BIOS services keep (shift
// flags, key buffer with its head and tail, mode, columns, rows, cell height).
constexpr Span kWritable[] = {
    {Bda(platform::kBdaKeyboardFlags), Bda(platform::kBdaKeyboardFlags) + 1},
    {Bda(platform::kBdaKeyBufferHead), Bda(platform::kBdaKeyBufferEnd)},
    {Bda(platform::kBdaVideoMode), Bda(platform::kBdaScreenColumns) + 2},
    {Bda(platform::kBdaLastRow), Bda(platform::kBdaCharHeight) + 2},
    {Linear(platform::kTransferSegment, 0), Linear(platform::kTransferSegment, 0) + platform::kTransferBytes},
    {Linear(platform::kColorTextSegment, 0), Linear(platform::kColorTextSegment, 0) + platform::kTextPageBytes},
};

struct Session {
  SessionFeeder feeder = nullptr;
  SessionCheck check = nullptr;
  std::vector<std::uint8_t> memory_at_start;
  std::size_t steps = 0;
  std::size_t peak_heap = 0;
  std::size_t peak_blocks = 0;
  std::string failure;
  bool ended = false;
};
// SessionPump receives only a bool, so it reaches its feeder, check and counters here. RunSession
// replaces the whole object, so no count or failure carries over from an earlier run.
Session session;

// At least five hex digits, enough for a real-mode address: segment B800 with offset 4000 gives
// B8FA0.
std::string HexAddress(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%05X", address);
  return text;
}

// The first byte outside kWritable that differs from the start, or "".
std::string CheckMemory() {
  const std::uint8_t* now = platform::MemoryBytes();
  std::uint32_t from = 0;
  auto compare = [&](std::uint32_t to) -> std::string {
    // An empty gap between adjoining spans passes at once. memcmp settles the usual case of no
    // change, and the byte loop runs only to find the address to report.
    if (to > from && std::memcmp(now + from, session.memory_at_start.data() + from, to - from) != 0) {
      for (std::uint32_t a = from; a < to; ++a) {
        if (now[a] != session.memory_at_start[a]) return "memory outside the text page written at " + HexAddress(a);
      }
    }
    return "";
  };
  // Compares the gaps between the spans, so kWritable must stay in ascending address order. A span
  // out of order would make its gap look empty and move from backwards.
  for (const Span& span : kWritable) {
    if (std::string failed = compare(span.first); !failed.empty()) return failed;
    from = span.end;
  }
  return compare(platform::kMemoryBytes);
}

// Only the first failure is kept, since later calls return at once. The peaks are samples taken
// here, so a block allocated and freed between two calls is not counted. The step number is the
// count of events already handed over: a failure found before the first event reads "before step
// 0".
void RunChecks(const char* where) {
  if (!session.failure.empty()) return;
  std::string failed = CheckMemory();
  if (failed.empty() && session.check) failed = session.check();
  if (!failed.empty()) session.failure = failed + " (" + where + " step " + std::to_string(session.steps) + ")";
  session.peak_heap = std::max(session.peak_heap, platform::Runtime().heap_used);
  session.peak_blocks = std::max(session.peak_blocks, platform::HeapBlockCount());
}

void SessionPump(bool) {
  RunChecks("before");
  // The pump may be called again before the program has ended. Such calls still run the checks but
  // neither ask the feeder again nor repeat the end request.
  if (session.ended) return;
  platform::InputEvent event;
  // A failed check ends the session: what follows would only repeat it.
  if (!session.failure.empty() || !session.feeder(event)) {
    session.ended = true;
    platform::RequestProgramEnd();
    return;
  }
  ++session.steps;
  platform::PostInput(event);
}

// Stricter than comparing with 0: a Real48 with a zero exponent byte counts as zero whatever its
// other bytes hold, but fails here if one of them is set.
bool ZeroBytes(const Real48& value) {
  return std::all_of(std::begin(value.bytes), std::end(value.bytes), [](std::uint8_t b) { return b == 0; });
}

const LabelRecord* DisplayLabel() {
  const auto& labels = Registry().layers[0].labels;
  // Slots are numbered from 1, so a count equal to kDisplayLabel already includes that slot.
  return labels.count >= kDisplayLabel ? labels.slots[kDisplayLabel] : nullptr;
}

// Reads the label's cells back from the text page. A single cell off the screen replaces the whole
// result with a marker shorter than the field, which can never match the label's text.
std::string LabelOnScreen(const LabelRecord& label) {
  std::string shown;
  const std::uint8_t* page = platform::ColorTextPage();
  for (int i = 0; i < static_cast<int>(kDisplayWidth); ++i) {
    const int column = label.x + i, row = label.y;
    if (column < 1 || column > platform::kScreenColumns || row < 1 || row > platform::kScreenRows)
      return "(off the screen)";
    shown += static_cast<char>(page[platform::TextCellOffset(column, row)]);
  }
  return shown;
}

}  // namespace

SessionResult RunSession(ProgramEntry entry, SessionFeeder feeder, const SessionOptions& options) {
  ResetProgram();
  platform::SetMousePresent(options.mouse_present);
  platform::SetHeapLimit(options.heap_limit);
  platform::Runtime().fail_heap_request = options.fail_heap_request;
  platform::SetHoldPolls(options.hold_polls);
  platform::DosFaultInjection() = options.dos_faults;
  session = Session{};
  session.feeder = feeder;
  session.check = options.check;
  const std::uint8_t* memory = platform::MemoryBytes();
  // Taken after the reset and the settings but before the program starts, so only the program's
  // own run can show up as a change.
  session.memory_at_start.assign(memory, memory + platform::kMemoryBytes);
  platform::SetInputPump(SessionPump);

  SessionResult result;
  result.exit_status = platform::RunProgram(entry);
  platform::SetInputPump(nullptr);
  // Only memory now: the run time has freed the records the tables still name.
  session.check = nullptr;
  // Catches writes made since the last pump call, and is the only check when the entry returns
  // without the pump being called.
  RunChecks("after the end,");
  result.steps = session.steps;
  result.failure = session.failure;
  result.peak_heap_bytes = session.peak_heap;
  result.peak_heap_blocks = session.peak_blocks;
  result.end_text = host::ScreenEndText();
  result.swap_file_left = ::access("DISPLAY.SWP", F_OK) == 0;
  return result;
}

bool IsDisplayText(const std::string& text) {
  if (text.size() != kDisplayWidth) return false;
  // A negative value of 39 integer digits is 41 characters with its point;
  // the field keeps the first 40, so the point is lost (as designed).
  if (text[0] == '-' && text.find_first_not_of("0123456789", 1) == std::string::npos) return true;
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (text[i] == '-') ++i;
  int digits = 0, points = 0;
  // Runs to the last character, so a blank after the number fails and the text must be
  // right-aligned. "-12.5" in the field starts at index 35, skips the minus and counts three
  // digits and one point.
  for (; i < text.size(); ++i) {
    if (text[i] == '.') {
      ++points;
    } else if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return digits >= 1 && points == 1;
}

std::string CheckCalculator() {
  const CalculatorRegisters& r = Registers();
  if (r.PendingOp == kOpNone && !ZeroBytes(r.Operand)) return "an operand without a pending operation";
  if (r.MemoryFlag == 0 && !ZeroBytes(r.Memory)) return "memory without the memory flag";
  if (r.ErrorFlag != 0 && !ZeroBytes(r.Operand)) return "an operand in the error state";
  // Relies on kOpAdd being the highest operation code.
  if (r.PendingOp > kOpAdd) return "pending operation " + std::to_string(r.PendingOp);
  const LabelRecord* label = DisplayLabel();
  if (label == nullptr) return "";  // between a restart's disposal and the build
  const std::string text = label->text.Str();
  // Before the engine's first ShowValue the label holds the 40 blanks it was made with.
  if (text == std::string(kDisplayWidth, ' ')) return "";
  if (!IsDisplayText(text)) return "display label holds '" + text + "'";
  // With a screen snapshot saved or a mouse button held, the screen may rightly differ from the
  // label, so only the held text is checked.
  const bool covered = ScreenSaveStack().SnapshotCount != 0 || platform::Mouse().buttons != 0;
  if (!covered && LabelOnScreen(*label) != text) {
    return "display shows '" + LabelOnScreen(*label) + "' but holds '" + text + "'";
  }
  return "";
}

std::string CheckGallery() {
  const Layer& layer = Registry().layers[0];
  auto out = [](const char* what, long value) { return std::string(what) + " " + std::to_string(value); };
  // A choice of 0 passes, as does a list selection of 0 below.
  if (layer.RadioChoice > layer.radio_buttons.count) return out("radio choice", layer.RadioChoice);
  for (int n = 1; n <= layer.check_boxes.count; ++n) {
    // CheckState is indexed from 0, while the widget slots below are indexed from 1.
    if (layer.CheckState[n - 1] > 1) return out("check state", layer.CheckState[n - 1]);
  }
  for (int n = 1; n <= layer.gauges.count; ++n) {
    const GaugeRecord* g = layer.gauges.slots[n];
    if (g && (g->value < 1 || g->value > g->maximum)) return out("gauge value", g->value);
  }
  for (int n = 1; n <= layer.list_boxes.count; ++n) {
    const ListBoxRecord* l = layer.list_boxes.slots[n];
    if (l && l->selected > l->item_count) return out("list selection", l->selected);
  }
  for (int n = 1; n <= layer.paged_lists.count; ++n) {
    const PagedListRecord* p = layer.paged_lists.slots[n];
    if (!p) continue;
    if (p->view_page < 1 || p->view_page > p->page_count) return out("paged list page", p->view_page);
    // Rows count from 0 but pages from 1: with a height of 10, rows 0 to 9 pass.
    if (p->selected_row < 0 || p->selected_row > p->height - 1) return out("paged list row", p->selected_row);
  }
  return "";
}

platform::InputEvent MoveTo(int column, int row) { return platform::PointerEvent(column, row); }
platform::InputEvent Press(platform::MouseButton button) { return platform::ButtonEvent(button, true); }
platform::InputEvent Release(platform::MouseButton button) { return platform::ButtonEvent(button, false); }
platform::InputEvent Key(std::uint8_t scan, std::uint8_t ch) { return platform::KeyEvent(scan, ch); }

}  // namespace tabulon::reliability
