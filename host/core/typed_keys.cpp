#include "host/core/typed_keys.h"

#include "host/core/cp437.h"
#include "host/core/pc_keys.h"
#include "platform/input.h"
#include "platform/mouse.h"

namespace tabulon::host {
namespace {

std::size_t Count(const TypedKeys& keys) { return keys.waiting.size() - keys.first; }

TypedKeys::Entry& Front(TypedKeys& keys) { return keys.waiting[keys.first]; }

// The worked entries go once none waits, or once they are most of the table.
void PopFront(TypedKeys& keys) {
  ++keys.first;
  if (keys.first == keys.waiting.size()) {
    keys.waiting.clear();
    keys.first = 0;
  }
}

bool PushBack(TypedKeys& keys, const TypedKeys::Entry& entry) {
  if (Count(keys) == kMaxWaitingKeys) return false;
  if (keys.first >= 4096 && keys.first * 2 >= keys.waiting.size()) {
    keys.waiting.erase(keys.waiting.begin(), keys.waiting.begin() + static_cast<std::ptrdiff_t>(keys.first));
    keys.first = 0;
  }
  keys.waiting.push_back(entry);
  return true;
}

// The held text once all of it is typed: its memory goes back.
void ReleaseTypedPaste(TypedKeys& keys) {
  if (keys.pasted_at < keys.pasted.size()) return;
  std::string().swap(keys.pasted);
  keys.pasted_at = 0;
}

// Pre: the front entry is a paste. Takes its next character: true with its
// key when it has one (a newline, LF, CR or CR LF, is Enter; other control
// characters and characters without a PC key have none).
bool NextPastedKey(TypedKeys& keys, PcKey& key) {
  TypedKeys::Entry& entry = Front(keys);
  const std::string_view text(keys.pasted.data() + keys.pasted_at, entry.paste_bytes);
  std::size_t used = 0;
  const char32_t cp = NextCodePoint(text, used);
  if (cp == '\r' && used < text.size() && text[used] == '\n') ++used;
  keys.pasted_at += used;
  entry.paste_bytes -= static_cast<std::uint32_t>(used);
  if (entry.paste_bytes == 0) {
    PopFront(keys);
    ReleaseTypedPaste(keys);
  }
  if (cp == '\r' || cp == '\n') {
    key = KeyOf(NamedKey::kEnter);
    return true;
  }
  return cp >= 0x20 && KeyFromCodePoint(cp, key.scan, key.ch);
}

// The next waiting key (named: the index of an on-screen key, else -1),
// false when none is left.
bool NextKey(TypedKeys& keys, PcKey& key, int& named) {
  named = -1;
  while (Count(keys) > 0) {
    const TypedKeys::Entry entry = Front(keys);
    if (entry.paste_bytes > 0) {
      if (NextPastedKey(keys, key)) return true;
      continue;
    }
    PopFront(keys);
    key = {entry.scan, entry.ch};
    named = entry.named;
    return true;
  }
  return false;
}

}  // namespace

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch) { PushBack(keys, {scan, ch, -1, 0}); }

void TypeNamedKey(TypedKeys& keys, int index) {
  if (index >= 0 && index <= INT16_MAX) PushBack(keys, {0, 0, static_cast<std::int16_t>(index), 0});
}

std::size_t WaitingKeys(const TypedKeys& keys) { return Count(keys); }

bool KeysWaiting(const TypedKeys& keys) { return Count(keys) > 0 || keys.away; }

PasteOutcome TypePaste(TypedKeys& keys, std::string_view utf8) {
  if (utf8.size() > kMaxPasteBytes) return PasteOutcome::kTooLarge;
  if (utf8.empty()) return PasteOutcome::kHeld;
  if (keys.pasted.size() - keys.pasted_at + utf8.size() > kMaxHeldPasteBytes ||
      !PushBack(keys, {0, 0, -1, static_cast<std::uint32_t>(utf8.size())}))
    return PasteOutcome::kTooMuchHeld;
  keys.pasted.append(utf8);
  return PasteOutcome::kHeld;
}

bool WorkTypedKeys(TypedKeys& keys, const KeyMap* map) {
  PcKey key;
  int named = -1;
  while (NextKey(keys, key, named)) {
    if (!map) {
      if (named >= 0) continue;  // named keys are a key map's
      platform::PostKey(key.scan, key.ch);
      return true;
    }
    int column = 0, row = 0;
    const bool found = named >= 0 ? map->locate_named && map->locate_named(named, column, row)
                                  : map->locate && map->locate(key.scan, key.ch, column, row);
    if (!found) continue;
    if (!keys.away) {
      keys.home_column = platform::PointerColumn();
      keys.home_row = platform::PointerRow();
      keys.away = true;
    }
    platform::PostPointerAt(column, row);
    platform::PostButtonDown(platform::MouseButton::kLeft);
    platform::PostButtonUp(platform::MouseButton::kLeft);
    return true;
  }
  if (!keys.away) return false;
  keys.away = false;
  platform::PostPointerAt(keys.home_column, keys.home_row);
  return true;
}

void NotePersonPointer(TypedKeys& keys, int column, int row) {
  keys.home_column = column;
  keys.home_row = row;
}

}  // namespace tabulon::host
