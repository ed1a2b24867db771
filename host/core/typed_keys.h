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
//
// Pastes: a pasted text is held whole as text, in its place among the
// struck keys, and typed from there one key at a time as the keys before it
// are worked, however long it is; a newline in it (LF, CR or CR LF) is
// Enter. A paste too large to be meant as keys is refused whole, never typed
// in part. Without a key map the keys are posted to the program as they are,
// one whenever the queue runs dry, in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // The cell (1-based) where the program shows its result now, where a
  // person looks first (the calculator: the right end of its display, where
  // the number ends): a terminal too small for the screen starts its view
  // there. False while there is none. May be nullptr.
  bool (*locate_result)(int& column, int& row) = nullptr;
};

// Struck keys and pastes waiting, at most this many; a struck key beyond
// them is dropped. Far more than a person types ahead: a terminal that does
// not bracket a paste sends it as keys struck, and those are typed whole too.
inline constexpr std::size_t kMaxWaitingKeys = std::size_t{1} << 20;
// A paste of more bytes (UTF-8) is refused whole.
inline constexpr std::size_t kMaxPasteBytes = std::size_t{1} << 20;
// Pasted text not typed yet, at most; a paste beyond it is refused too.
inline constexpr std::size_t kMaxHeldPasteBytes = 4 * kMaxPasteBytes;

struct TypedKeys {
  // A struck key, the on-screen key of index `named` (>= 0, KeyMap::key_name),
  // or (paste_bytes > 0) the next bytes of `pasted` still to type.
  struct Entry {
    std::uint8_t scan = 0, ch = 0;
    std::int16_t named = -1;
    std::uint32_t paste_bytes = 0;
  };
  // The waiting entries from `first` on (the ones before it worked). A
  // vector, which allocates nothing until the first key (a static TypedKeys
  // needs no memory before main).
  std::vector<Entry> waiting;
  std::size_t first = 0;
  std::string pasted;  // the held pastes' text, typed from pasted_at on
  std::size_t pasted_at = 0;
  bool away = false;  // the pointer stands on a key; home is where it goes back
  int home_column = 1, home_row = 1;
};

void TypeKey(TypedKeys& keys, std::uint8_t scan, std::uint8_t ch);
// The on-screen key of index `index`, worked as a typed key is.
void TypeNamedKey(TypedKeys& keys, int index);
bool KeysWaiting(const TypedKeys& keys);
// Struck keys and pastes waiting (a paste counts once).
std::size_t WaitingKeys(const TypedKeys& keys);

enum class PasteOutcome : std::uint8_t {
  kHeld,        // it will be typed after what waits before it
  kTooLarge,    // over kMaxPasteBytes: refused, nothing typed
  kTooMuchHeld, // what is held with it would pass kMaxHeldPasteBytes: refused
};
PasteOutcome TypePaste(TypedKeys& keys, std::string_view utf8);

// Pre: the platform's input queue is empty (the pump was called). With a
// map: posts the click of the next waiting key with a meaning (keys without
// one are dropped), or, with none left, the move back. Without one (nullptr):
// posts the next key itself. True when it posted anything.
bool WorkTypedKeys(TypedKeys& keys, const KeyMap* map);

// The person moved the pointer to this cell (1-based) while keys were
// worked: that is where it goes back to.
void NotePersonPointer(TypedKeys& keys, int column, int row);

}  // namespace tabulon::host
