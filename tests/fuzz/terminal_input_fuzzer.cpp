// The terminal input decoder on arbitrary bytes. The first byte chooses how
// the rest is cut into reads. Checked:
//   - one decode step never reads past its span (the span is a heap block
//     of its exact size), consumes nothing and keeps the state when it needs
//     more (but for the end of a skipped sequence), and consumes at least
//     one byte and at most the span otherwise;
//   - every event is in range: mouse cells 1 to the largest coordinate,
//     text characters valid Unicode scalars;
//   - the reader gives the same events whether the bytes come in one read
//     or cut into many (partial sequences are joined across reads), and
//     never holds more than the longest sequence.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/terminal_input.h"
#include "tests/fuzz/fuzz_check.h"

namespace tabulon::fuzz {
namespace {

using host::DecodeStatus;
using host::TerminalEvent;

void CheckEvent(const TerminalEvent& e) {
  if (e.kind == TerminalEvent::Kind::kMouse) {
    Check(e.column >= 1 && e.column <= host::kMaxReportCoordinate, "mouse column " + std::to_string(e.column));
    Check(e.row >= 1 && e.row <= host::kMaxReportCoordinate, "mouse row " + std::to_string(e.row));
    Check(((e.pressed | e.released) & ~7) == 0, "buttons beyond left, right and middle");
  }
  if (e.kind == TerminalEvent::Kind::kText) {
    Check(e.code_point >= 0x80 && e.code_point < 0x110000 && !(e.code_point >= 0xD800 && e.code_point < 0xE000),
          "text character " + std::to_string(e.code_point));
  }
}

void DecodeStepByStep(const std::uint8_t* data, std::size_t size) {
  host::TerminalInputState state;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = size - at;
    std::unique_ptr<std::uint8_t[]> span(new std::uint8_t[length]);
    std::memcpy(span.get(), data + at, length);
    host::TerminalEvent event;
    const host::TerminalInputState before = state;
    const host::DecodeResult r = host::DecodeTerminalInput(span.get(), length, state, event);
    if (r.status == DecodeStatus::kNeedMore) {
      Check(r.consumed == 0, "a partial sequence consumed bytes");
      // Only the end of a skipped overlong sequence may have been noted: a
      // byte that is no parameter byte ends it, whatever follows.
      Check(before.legacy_encoding == state.legacy_encoding && before.held_buttons == state.held_buttons &&
                (before.skipping_sequence == state.skipping_sequence || before.skipping_sequence),
            "a partial sequence changed the state");
      return;
    }
    Check(r.consumed >= 1 && r.consumed <= length, "consumed " + std::to_string(r.consumed));
    if (r.status == DecodeStatus::kAccepted) CheckEvent(event);
    at += r.consumed;
  }
}

bool SameEvent(const TerminalEvent& a, const TerminalEvent& b) {
  return a.kind == b.kind && a.scan == b.scan && a.ch == b.ch && a.code_point == b.code_point &&
         a.column == b.column && a.row == b.row && a.pressed == b.pressed && a.released == b.released;
}

std::vector<TerminalEvent> Feed(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
  host::TerminalInputReader reader;
  std::vector<TerminalEvent> events;
  for (std::size_t at = 0; at < size; at += chunk) {
    const std::size_t n = std::min(chunk, size - at);
    std::unique_ptr<std::uint8_t[]> read(new std::uint8_t[n]);
    std::memcpy(read.get(), data + at, n);
    host::FeedTerminalInput(reader, read.get(), n, 0, events);
    Check(reader.pending_length <= host::kMaxSequenceBytes, "reader holds too much");
  }
  for (const TerminalEvent& e : events) CheckEvent(e);
  return events;
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon::fuzz;
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  ++data;
  --size;
  DecodeStepByStep(data, size);
  const auto whole = Feed(data, size, size == 0 ? 1 : size);
  const auto pieces = Feed(data, size, chunk);
  Check(whole.size() == pieces.size(),
        "reads of " + std::to_string(chunk) + " bytes give " + std::to_string(pieces.size()) + " events, one read " +
            std::to_string(whole.size()));
  for (std::size_t i = 0; i < whole.size(); ++i) Check(SameEvent(whole[i], pieces[i]), "event " + std::to_string(i) + " differs");
  return 0;
}
