// What the page host (page_host.cpp) and the page's JavaScript (page.html,
// page_library.js) agree on, written once here: the screen's size, the kinds
// and layout of a queued input record, the modifier bits and the DOM's names
// of the keys that type no text. The JavaScript cannot include this; the
// native test tests/host/page_contract_test.cpp reads the two files and
// checks that they say the same, and the static_asserts below tie the record
// to its offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/core/pc_keys.h"
#include "host/vga/vga_render.h"
#include "platform/memory.h"

namespace tabulon::host::page {

// The canvas (pixels) and the screen the page points at (cells).
inline constexpr int kWidth = kScreenWidth;
inline constexpr int kHeight = kScreenHeight;
inline constexpr int kColumns = platform::kScreenColumns;
inline constexpr int kRows = platform::kScreenRows;
static_assert(kWidth == 720 && kHeight == 400 && kColumns == 80 && kRows == 25, "the VGA text screen");

// The kinds of queued input.
enum InputKind : std::int32_t {
  kMove = 1,     // the pointer over a cell
  kButtons = 2,  // the buttons now held
  kKey = 3,      // a key struck
  kPaste = 4,    // a pasted text, whole: `column` its UTF-8 bytes, then taken by tabulon_page_take_text
  kNamed = 5,    // one of the key map's on-screen keys struck (a named button)
};
// kKey's modifiers.
inline constexpr std::int32_t kCtrl = 1;
inline constexpr std::int32_t kShift = 2;

// One queued input of the page, as page_library.js writes it into the
// program's memory (32-bit little-endian fields).
struct Input {
  std::int32_t kind;       // InputKind
  std::int32_t column;     // kMove: the cell, 1-based; kNamed: the key's index, from 0; kPaste: bytes
  std::int32_t row;
  std::int32_t buttons;    // kButtons: MouseButton bits held (the DOM's `buttons`, the same bits)
  std::int32_t modifiers;  // kKey: kCtrl, kShift
  char key[32];            // kKey: the DOM's key value, UTF-8, 0-terminated
};
// Where page_library.js writes each field, in bytes from the record's start.
inline constexpr std::size_t kKindAt = 0, kColumnAt = 4, kRowAt = 8, kButtonsAt = 12, kModifiersAt = 16,
                             kKeyAt = 20, kKeyBytes = 32;
static_assert(offsetof(Input, kind) == kKindAt && offsetof(Input, column) == kColumnAt &&
                  offsetof(Input, row) == kRowAt && offsetof(Input, buttons) == kButtonsAt &&
                  offsetof(Input, modifiers) == kModifiersAt && offsetof(Input, key) == kKeyAt &&
                  sizeof(Input::key) == kKeyBytes,
              "the record page_library.js writes");

struct DomKey {
  const char* name;  // the DOM's key value
  NamedKey key;
};

// The DOM's names of the keys that type no text: the page queues these (and
// single characters) and nothing else.
inline constexpr DomKey kDomKeys[] = {
    {"Enter", NamedKey::kEnter},   {"Backspace", NamedKey::kBackspace}, {"Delete", NamedKey::kDelete},
    {"Home", NamedKey::kHome},     {"End", NamedKey::kEnd},             {"ArrowLeft", NamedKey::kLeft},
    {"ArrowRight", NamedKey::kRight}, {"ArrowUp", NamedKey::kUp},       {"ArrowDown", NamedKey::kDown},
    {"Escape", NamedKey::kEsc},    {"Tab", NamedKey::kTab},             {"Insert", NamedKey::kInsert},
    {"PageUp", NamedKey::kPageUp}, {"PageDown", NamedKey::kPageDown},   {"F1", NamedKey::kF1},
    {"F2", NamedKey::kF2},         {"F3", NamedKey::kF3},               {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},         {"F6", NamedKey::kF6},               {"F7", NamedKey::kF7},
    {"F8", NamedKey::kF8},         {"F9", NamedKey::kF9},               {"F10", NamedKey::kF10},
    {"F11", NamedKey::kF11},       {"F12", NamedKey::kF12},
};
static_assert(sizeof(kDomKeys) / sizeof(kDomKeys[0]) == 26, "fourteen keys, F1-F12");

}  // namespace tabulon::host::page
