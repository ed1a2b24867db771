#include "host/core/typed_keys.h"

#include "platform/input.h"
#include "platform/mouse.h"

namespace tabulon::host {

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch) {
  if (keys.waiting.size() < kMaxWaitingKeys) keys.waiting.push_back({scan, ch, -1});
}

void TypeNamedKey(TypedKeys& keys, int index) {
  if (index >= 0 && keys.waiting.size() < kMaxWaitingKeys) keys.waiting.push_back({0, 0, index});
}

bool KeysWaiting(const TypedKeys& keys) { return !keys.waiting.empty() || keys.away; }

bool WorkTypedKeys(TypedKeys& keys, const KeyMap& map) {
  while (!keys.waiting.empty()) {
    const TypedKeys::Key key = keys.waiting.front();
    keys.waiting.pop_front();
    int column = 0, row = 0;
    const bool found = key.named >= 0 ? map.locate_named && map.locate_named(key.named, column, row)
                                      : map.locate && map.locate(key.scan, key.ch, column, row);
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
