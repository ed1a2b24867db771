#include "host/typed_keys.h"

#include "platform/input.h"
#include "platform/mouse.h"

namespace tabulon::host {
namespace {

constexpr int kDriverUnitsPerCell = 8;

void PostMove(std::uint16_t x, std::uint16_t y) {
  platform::InputEvent event;
  event.kind = platform::InputEvent::Kind::kMove;
  event.x = x;
  event.y = y;
  platform::PostInput(event);
}

void PostLeft(platform::InputEvent::Kind kind) {
  platform::InputEvent event;
  event.kind = kind;
  event.button = platform::MouseButton::kLeft;
  platform::PostInput(event);
}

std::uint16_t Units(int cell) {
  return static_cast<std::uint16_t>((cell < 1 ? 0 : cell - 1) * kDriverUnitsPerCell);
}

}  // namespace

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch) {
  if (keys.waiting.size() < kMaxWaitingKeys) keys.waiting.push_back({scan, ch});
}

bool KeysWaiting(const TypedKeys& keys) { return !keys.waiting.empty() || keys.away; }

bool WorkTypedKeys(TypedKeys& keys, const KeyMap& map) {
  while (!keys.waiting.empty()) {
    const TypedKeys::Key key = keys.waiting.front();
    keys.waiting.pop_front();
    int column = 0, row = 0;
    if (!map.locate || !map.locate(key.scan, key.ch, column, row)) continue;
    if (!keys.away) {
      keys.home_x = platform::Mouse().x;
      keys.home_y = platform::Mouse().y;
      keys.away = true;
    }
    PostMove(Units(column), Units(row));
    PostLeft(platform::InputEvent::Kind::kPress);
    PostLeft(platform::InputEvent::Kind::kRelease);
    return true;
  }
  if (!keys.away) return false;
  keys.away = false;
  PostMove(keys.home_x, keys.home_y);
  return true;
}

void NotePersonPointer(TypedKeys& keys, std::uint16_t x, std::uint16_t y) {
  keys.home_x = x;
  keys.home_y = y;
}

}  // namespace tabulon::host
