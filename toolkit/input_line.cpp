// The editor polls the keyboard BIOS and the mouse driver alternately,
// without delay, until Enter or a left press outside the line. The cursor
// position p runs from 1 to length + 1: p = k stands on the k-th character,
// in screen column x + p - 1 of the line's own row.
#include "toolkit/input_line.h"

#include "console/mouse.h"
#include "console/text_screen.h"
#include "console/video_setup.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "toolkit/colors.h"
#include "toolkit/popup_menu.h"
#include "toolkit/registry.h"

namespace tabulon {
namespace {

inline constexpr int kMaxWidth = platform::kScreenColumns;
inline constexpr std::uint8_t kClipboardMenu = 0;

struct Editor {
  int number = 0;
  int p = 1;
};

bool OnLine(const LabelRecord& line, int c, int r) {
  return line.y == r && line.x <= c && c < line.x + line.width;
}

// The clicked cell, or just after the end of the text when the click lies
// beyond it.
int CursorFor(const LabelRecord& line, int c) {
  const int p = c - line.x + 1;
  const int length = static_cast<int>(line.text.size());
  return length < p ? length + 1 : p;
}

void PlaceCursor(const Editor& editor) {
  const LabelRecord& line = InputLine(editor.number);
  GotoXY(Byte(line.x + editor.p - 1), line.y);
}

// Home, End, Backspace, Del, Left and Right for a key whose character code
// is outside 32 to 127.
void ApplyScanCode(Editor& editor, std::uint8_t scan) {
  LabelRecord& line = InputLine(editor.number);
  const int length = static_cast<int>(line.text.size());
  switch (scan) {
    case kScanHome: editor.p = 1; break;
    case kScanEnd: editor.p = length + 1; break;
    case kScanBackspace:
      if (length > 0 && editor.p > 1) {
        line.text.Delete(static_cast<std::size_t>(editor.p - 1));
        --editor.p;
      }
      break;
    case kScanDelete:
      if (length > 0) line.text.Delete(static_cast<std::size_t>(editor.p));
      break;
    case kScanLeft:
      if (editor.p > 1) --editor.p;
      break;
    case kScanRight:
      if (editor.p < line.width && editor.p <= length) ++editor.p;
      break;
    default: break;
  }
}

// False for Enter, which ends the editing without a redraw. A key with a
// character code from 32 to 127 only inserts, whatever its scan code: a
// keypad digit with NumLock carries the scan code of Home, End or an arrow.
bool ApplyKey(Editor& editor, platform::BiosKey key) {
  LabelRecord& line = InputLine(editor.number);
  if (key.ch >= 32 && key.ch <= 127) {
    if (line.text.size() < line.width && line.text.Insert(static_cast<std::size_t>(editor.p), key.ch)) {
      ++editor.p;
    }
  } else if (key.scan == kScanEnter) {
    return false;
  } else {
    ApplyScanCode(editor, key.scan);
  }
  DrawInputLine(Byte(editor.number));
  PlaceCursor(editor);
  return true;
}

void ApplyMenuChoice(Editor& editor) {
  LabelRecord& line = InputLine(editor.number);
  switch (MenuChoice(kClipboardMenu)) {
    case kChoiceCut:
      Clipboard() = line.text;
      line.text.Assign("");
      editor.p = 1;
      break;
    case kChoiceCopy: Clipboard() = line.text; break;
    case kChoicePaste: {
      Text80 pasted = Clipboard();  // cut to 80 characters, then to the field
      pasted.Truncate(line.width);
      line.text = pasted;
      editor.p = static_cast<int>(line.text.size()) + 1;
      break;
    }
    case kChoiceDelete:
      line.text.Assign("");
      editor.p = 1;
      break;
    default: break;
  }
}

void RunClipboardMenu(Editor& editor) {
  HideCursor();
  OpenClipboardMenu();
  ApplyMenuChoice(editor);
  DrawInputLine(Byte(editor.number));
  PlaceCursor(editor);
  ShowCursor();
}

// One pass of the mouse: false when a left press outside the line ends the
// editing (the button is still down for the handlers after this one).
bool ApplyMouse(Editor& editor) {
  const std::uint8_t buttons = MouseButtons();
  if (buttons != 1 && buttons != 2) return true;
  ReadPointer();
  const int c = Registry().PointerColumn, r = Registry().PointerRow;
  const LabelRecord& line = InputLine(editor.number);
  if (!OnLine(line, c, r)) return buttons != 1;
  if (buttons == 1) {
    editor.p = CursorFor(line, c);
    PlaceCursor(editor);
  } else {
    RunClipboardMenu(editor);
  }
  return true;
}

void Edit(Editor& editor) {
  for (;;) {
    if (KeyPressed() && !ApplyKey(editor, platform::ReadKey())) return;
    if (!ApplyMouse(editor)) return;
  }
}

}  // namespace

void CreateInputLine(std::uint8_t x, std::uint8_t y, std::uint8_t width, const PString& text) {
  if (width > kMaxWidth || text.size() > width) platform::RunError(201);
  LabelRecord& line = AddRecord(CurrentTables().input_lines);
  line.x = x;
  line.y = y;
  line.width = width;
  line.height = 1;
  line.text = text;
  DrawInputLine(CurrentTables().input_lines.count);
}

void DrawInputLine(std::uint8_t number) {
  const LabelRecord& line = InputLine(number);
  MouseHide();
  SelectColors(Colors().InputText);
  GotoXY(line.x, line.y);
  WriteBlanks(line.width);
  GotoXY(line.x, line.y);
  WriteText(line.text);
  MouseShow();
}

void EditInputLine() {
  WaitForRelease();
  ReadPointer();
  const int c = Registry().PointerColumn, r = Registry().PointerRow;
  Editor editor;
  for (int n = 1; n <= CurrentTables().input_lines.count && editor.number == 0; ++n) {
    if (OnLine(InputLine(n), c, r)) editor.number = n;
  }
  if (editor.number == 0) return;
  editor.p = CursorFor(InputLine(editor.number), c);
  FlushKeyboard();
  ShowCursor();
  PlaceCursor(editor);
  Edit(editor);
  HideCursor();
}

void SetInputLineHint(std::uint8_t number, const PString& hint) { InputLine(number).hint = hint; }

}  // namespace tabulon
