// Typed keys worked as clicks: with a program's key map, an interactive host
// does not post a typed key to the program; it moves the pointer to the
// centre of the on-screen key the map names, where that key is at that
// moment, presses and releases the left button there as a click would, and
// once no typed key is left puts the pointer back where the person left it.
// The program sees only mouse input, each event held as the platform holds
// every event.
//
// Keys wait here until the platform's queue is empty, so each key is found
// where the previous one left the screen (a key can have moved meanwhile),
// and a long paste never floods the queue. The run core (run_core.h) keeps
// one TypedKeys for the run and calls WorkTypedKeys from the pump before the
// adapter takes input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tabulon::host {

// What a program hands the interactive hosts for its keyboard.
struct KeyMap {
  // The screen cell (1-based) a PC key (BIOS scan code, character) works
  // now; false for a key without a meaning, which is then ignored.
  bool (*locate)(std::uint8_t scan, std::uint8_t ch, int& column, int& row) = nullptr;
  // The text a copy command puts on the clipboard (code page 437); may be nullptr.
  std::string (*copy_text)() = nullptr;
  // True when a PC key has a meaning, whether or not its key is on the
  // screen now: the keys a host takes from the person. May be nullptr.
  bool (*means)(std::uint8_t scan, std::uint8_t ch) = nullptr;
  // The program's on-screen keys by index from 0, as a host may offer them
  // beside the screen (named buttons for screen readers, a key help): what
  // a screen reader says ("7", "plus", "memory plus") and the keyboard keys
  // that work it ("Ctrl+P or p", may be empty); false past the last. Then
  // the cell a key of that index works now. Both may be nullptr.
  bool (*key_name)(int index, const char*& spoken, const char*& keys) = nullptr;
  bool (*locate_named)(int index, int& column, int& row) = nullptr;
  // What a screen reader announces for the program's state (the display
  // with its error and memory states); may be nullptr.
  std::string (*spoken_text)() = nullptr;
};

// Keys typed beyond this many waiting are dropped.
inline constexpr std::size_t kMaxWaitingKeys = 4096;

struct TypedKeys {
  struct Key {
    std::uint8_t scan, ch;
    int named;  // >= 0: the on-screen key of that index (KeyMap::key_name), not a PC key
  };
  std::deque<Key> waiting;
  bool away = false;  // the pointer stands on a key; home is where it goes back
  int home_column = 1, home_row = 1;
};

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch);
// The on-screen key of index `index`, worked as a typed key is.
void TypeNamedKey(TypedKeys& keys, int index);
bool KeysWaiting(const TypedKeys& keys);

// Pre: the platform's input queue is empty (the pump was called). Posts the
// click of the next waiting key with a meaning (keys without one are
// dropped), or, with none left, the move back. True when it posted anything.
bool WorkTypedKeys(TypedKeys& keys, const KeyMap& map);

// The person moved the pointer to this cell (1-based) while keys were
// worked: that is where it goes back to.
void NotePersonPointer(TypedKeys& keys, int column, int row);

}  // namespace tabulon::host
