/*
 * Turns typed keys into mouse clicks: TypeKey queues them, each WorkTypedKeys call clicks at most
 * one key's cell, and a call that finds none left puts the pointer back.
 */
#include "host/typed_keys.h"

#include "platform/input.h"
#include "platform/mouse.h"

namespace tabulon::host {
namespace {

// The cell of a driver position (the hosts post only cells).
void PostPointerAtUnits(std::uint16_t x, std::uint16_t y) {
  platform::PostPointerAt(x / platform::kUnitsPerCell + 1, y / platform::kUnitsPerCell + 1);
}

}  // namespace

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch) {
  // When the queue is full the new key is dropped.
  if (keys.waiting.size() < kMaxWaitingKeys) keys.waiting.push_back({scan, ch});
}

bool KeysWaiting(const TypedKeys& keys) { return !keys.waiting.empty() || keys.away; }

bool WorkTypedKeys(TypedKeys& keys, const KeyMap& map) {
  while (!keys.waiting.empty()) {
    const TypedKeys::Key key = keys.waiting.front();
    keys.waiting.pop_front();
    int column = 0, row = 0;
    if (!map.locate || !map.locate(key.scan, key.ch, column, row)) continue;
    // Home is saved only at the first click of a run; later the pointer stands on a key's cell.
    if (!keys.away) {
      keys.home_x = platform::Mouse().x;
      keys.home_y = platform::Mouse().y;
      keys.away = true;
    }
    platform::PostPointerAt(column, row);
    platform::PostButtonDown(platform::MouseButton::kLeft);
    platform::PostButtonUp(platform::MouseButton::kLeft);
    return true;
  }
  if (!keys.away) return false;
  keys.away = false;
  PostPointerAtUnits(keys.home_x, keys.home_y);
  return true;
}

void NotePersonPointer(TypedKeys& keys, std::uint16_t x, std::uint16_t y) {
  // Replaces the saved home, so a later return goes here.
  keys.home_x = x;
  keys.home_y = y;
}

}  // namespace tabulon::host
