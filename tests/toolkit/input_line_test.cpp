// Input lines: creation, drawing, the editor's keys and cursor, the mouse
// while editing, the clipboard menu, and the dispatcher's second edit.
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/video.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

constexpr int kX = 10, kY = 5;

struct Key {
  std::uint8_t scan, ch;
};
constexpr Key kEnter{28, 13};
constexpr Key kHome{71, 0};
constexpr Key kEnd{79, 0};
constexpr Key kLeft{75, 0};
constexpr Key kRight{77, 0};
constexpr Key kBackspace{14, 8};
constexpr Key kDel{83, 0};

void PostKey(Key key) { platform::PostKey(key.scan, key.ch); }
void PostKeys(const std::vector<Key>& keys) {
  for (Key key : keys) PostKey(key);
}
// Printable characters, each with the scan code of the A key: the editor
// goes by the character code alone.
void PostText(const std::string& text) {
  for (char ch : text) PostKey(Key{30, static_cast<std::uint8_t>(ch)});
}

// A left click released at (column, row); the move after the release holds
// the keys back until the editor has flushed the key buffer.
void ClickForEdit(int column, int row) {
  PressAt(column, row);
  Release();
  MoveTo(column, row);
}

int CursorColumn() { return platform::Video().cursor_column + 1; }
int CursorRow() { return platform::Video().cursor_row + 1; }
bool CursorShown() { return platform::HardwareCursor().visible; }

// Runs `step` at the first pump at which `ready` holds; until then the host
// keeps waiting, ahead of the steps queued after this one.
void When(std::function<bool()> ready, std::function<void()> step) {
  std::function<void()> attempt;
  attempt = [ready, step] {
    if (ready()) {
      step();
    } else {
      When(ready, step);
      Script().steps.push_front(std::move(Script().steps.back()));
      Script().steps.pop_back();
    }
  };
  Then(attempt);
}

// Runs `step` once the hardware cursor has been hidden and shown again: the
// dispatcher's second call of the editor has started.
void AfterSecondEditStarts(std::function<void()> step) {
  When([] { return !CursorShown(); }, [step] { When(CursorShown, step); });
}

// The clipboard menu opened by a right press at (column, row) while editing,
// and its item chosen with a left press (0: beside the menu) once the box is
// on the screen at (column + 1, row + 1), item i on row row + 1 + i.
void ChooseFromClipboardMenu(int column, int row, int item) {
  MoveTo(column, row);
  Press(MouseButton::kRight);
  Release(MouseButton::kRight);
  When([column, row] { return TextAt(column + 3, row + 2, 3) == "Cut"; },
       [column, row, item] {
         if (item == 0) {
           MoveTo(column, row + 10);
         } else {
           MoveTo(column + 4, row + 1 + item);
         }
         Press();
         Release();
       });
}

using InputLineTest = ToolkitTest;

TEST_F(InputLineTest, CreationDrawsTheFieldAndKeepsTheLimits) {
  FillPattern();
  CreateInputLine(kX, kY, 6, "abc");
  EXPECT_EQ(TextAt(kX, kY, 6), "abc   ");
  EXPECT_EQ(AttrAt(kX, kY), 0xF0);
  EXPECT_EQ(AttrAt(kX + 5, kY), 0xF0);
  EXPECT_EQ(LoadCell(kX + 6, kY), PatternCell(kX + 6, kY));
  EXPECT_EQ(InputLine(1).width, 6);
  SetInputLineHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(InputLine(1).hint.size(), 80u);

  EXPECT_EQ(FaultOf([] { CreateInputLine(1, 1, 81, ""); }), 201);
  EXPECT_EQ(FaultOf([] { CreateInputLine(1, 1, 3, "abcd"); }), 201);
  EXPECT_EQ(FaultOf([] { CreateInputLine(1, 1, 80, PString(std::string(80, 'x'))); }), 0);
  EXPECT_EQ(FaultOf([] {
              for (int n = 0; n < 30; ++n) CreateInputLine(1, 2, 1, "");
            }),
            201);
}

struct EditCase {
  const char* name;
  const char* text;
  int width;
  int click;  // clicked cell, 1-based within the field
  std::vector<Key> keys;
  std::string typed;  // after the keys
  std::string expected;
  int p;  // cursor position at the end
};

// The keys are read from the keyboard BIOS as scan code and character
// together: Home, End, the arrows and Del (character 0) act by their scan
// code and never insert their scan code as a character.
TEST_F(InputLineTest, KeysEditTheTextAndMoveTheCursor) {
  const EditCase cases[] = {
      {"click beyond the end", "abc", 10, 8, {}, "", "abc", 4},
      {"click on a character", "abc", 10, 2, {}, "X", "aXbc", 3},
      {"full line: End goes past the last", "abcde", 5, 1, {kEnd}, "Z", "abcde", 6},
      {"full line: Right stops on the last", "abcde", 5, 1, {kRight, kRight, kRight, kRight, kRight, kRight}, "", "abcde", 5},
      {"Right stops after the end", "abc", 10, 1, {kRight, kRight, kRight, kRight, kRight}, "", "abc", 4},
      {"Home, then Left stays", "abc", 10, 3, {kHome, kLeft}, "", "abc", 1},
      {"Backspace at the start", "abc", 10, 1, {kBackspace}, "", "abc", 1},
      {"Backspace in the middle", "abc", 10, 3, {kBackspace}, "", "ac", 2},
      {"Del after the last", "abc", 10, 9, {kDel}, "", "abc", 4},
      {"Del at the start", "abc", 10, 1, {kDel}, "", "bc", 1},
      {"Backspace and Del on an empty line", "", 10, 1, {kBackspace, kDel}, "", "", 1},
      {"insert until full", "abcd", 5, 1, {}, "XY", "Xabcd", 2},
      {"space and 127 insert", "", 5, 1, {}, std::string(" ") + char(127), " \x7F", 3},
      {"keys that match no rule", "abc", 10, 4,
       {{1, 27}, {59, 0}, {15, 9}, {0, 200}, {72, 0}, {80, 0}}, "", "abc", 4},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeAllWidgets();
    CreateInputLine(kX, kY, static_cast<std::uint8_t>(c.width), c.text);
    ClickForEdit(kX + c.click - 1, kY);
    PostKeys(c.keys);
    PostText(c.typed);
    PostKey(kEnter);
    ASSERT_FALSE(StoppedByHost([] { EditInputLine(); }));
    EXPECT_EQ(InputLine(1).text.Str(), c.expected);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.expected.size())), c.expected);
    EXPECT_EQ(CursorColumn(), kX + c.p - 1);
    EXPECT_EQ(CursorRow(), kY);
    EXPECT_FALSE(CursorShown());
  }
}

// Keypad keys with NumLock carry the scan codes of Home, End, Left, Right
// and Del together with a digit or the point: they only insert.
TEST_F(InputLineTest, KeypadDigitsWithNumLockOnlyInsert) {
  CreateInputLine(kX, kY, 10, "");
  ClickForEdit(kX, kY);
  PostKeys({{71, '7'}, {79, '1'}, {75, '4'}, {77, '6'}, {83, '.'}, {14, '5'}, kEnter});
  EditInputLine();
  EXPECT_EQ(InputLine(1).text, "7146.5");
  EXPECT_EQ(CursorColumn(), kX + 6);
}

// Once the text ends in column 80, the write position has moved on to the
// next row; the cursor goes back to the line's own row.
TEST_F(InputLineTest, TheCursorStaysOnTheLineWhenTheTextEndsInColumn80) {
  CreateInputLine(71, kY, 10, "abcdefghi");
  ClickForEdit(71, kY);
  PostText("X");
  PostKey(kEnter);
  EditInputLine();
  EXPECT_EQ(TextAt(71, kY, 10), "Xabcdefghi");
  EXPECT_EQ(CursorColumn(), 72);
  EXPECT_EQ(CursorRow(), kY);
}

// Enter ends the edit at once: the field is not drawn again, while an
// ignored key still redraws it.
TEST_F(InputLineTest, EnterEndsTheEditWithoutARedraw) {
  const struct {
    std::vector<Key> keys;
    bool redrawn;
  } cases[] = {{{kEnter}, false}, {{{59, 0}, kEnter}, true}};
  for (const auto& c : cases) {
    DisposeAllWidgets();
    CreateInputLine(kX, kY, 6, "abc");
    StoreCell(kX + 4, kY, kMarker);
    ClickForEdit(kX, kY);
    PostKeys(c.keys);
    EditInputLine();
    EXPECT_EQ(LoadCell(kX + 4, kY) != kMarker, c.redrawn) << c.keys.size() << " keys";
    EXPECT_FALSE(CursorShown());
  }
}

TEST_F(InputLineTest, KeysTypedBeforeTheEditAreDiscarded) {
  CreateInputLine(kX, kY, 10, "abc");
  platform::PushKey(30, 'q');
  ClickForEdit(kX + 1, kY);
  PostKey(kEnter);
  EditInputLine();
  EXPECT_EQ(InputLine(1).text, "abc");
}

// An edit would flush the key waiting in the buffer.
TEST_F(InputLineTest, APressBesideEveryLineEditsNothing) {
  CreateInputLine(kX, kY, 5, "abc");
  const struct {
    int column, row;
  } misses[] = {{kX - 1, kY}, {kX + 5, kY}, {kX, kY + 1}, {kX, kY - 1}};
  for (const auto& m : misses) {
    platform::ResetKeyboard();
    platform::PushKey(30, 'q');
    PressAt(m.column, m.row);
    Release();
    EXPECT_FALSE(StoppedByHost([] { EditInputLine(); })) << m.column << "," << m.row;
    EXPECT_EQ(platform::KeysWaiting(), 1) << m.column << "," << m.row;
  }
}

TEST_F(InputLineTest, ALeftPressInsideMovesTheCursorAndOutsideEndsTheEdit) {
  CreateInputLine(kX, kY, 10, "abcdef");
  ClickForEdit(kX + 5, kY);
  MoveTo(kX + 1, kY);
  Press();
  Release();
  PostText("X");
  MoveTo(kX + 20, kY);
  Press();
  EditInputLine();
  EXPECT_EQ(InputLine(1).text, "aXbcdef");
  EXPECT_EQ(Registry().PointerColumn, kX + 20);  // the editor's reads refresh the toolkit's copy
  EXPECT_EQ(Registry().PointerRow, kY);
  EXPECT_EQ(MouseButtons(), 1);  // still held for the handlers after the editor
  EXPECT_FALSE(CursorShown());
}

struct ClipboardCase {
  const char* name;
  const char* text;
  std::string clipboard;
  int item;
  std::string expected_text;
  std::string expected_clipboard;
  int p;
};

TEST_F(InputLineTest, TheClipboardMenuCutsCopiesPastesAndDeletes) {
  const std::string long_clipboard = std::string(200, 'a') + std::string(55, 'b');  // 255 characters
  const ClipboardCase cases[] = {
      {"cut", "hello", "old", 1, "", "hello", 1},
      {"copy", "hello", "old", 2, "hello", "hello", 3},
      {"paste", "hello", "new text", 3, "new text", "new text", 9},
      {"paste cut to the field", "hello", long_clipboard, 3, std::string(12, 'a'), long_clipboard, 13},
      {"delete", "hello", "keep", 4, "", "keep", 1},
      {"nothing chosen", "hello", "keep", 0, "hello", "keep", 3},
  };
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeAllWidgets();
    CreateInputLine(kX, kY, 12, c.text);
    StoreCell(kX + 11, kY, kMarker);  // gone once the line is redrawn after the menu
    Clipboard() = PString(c.clipboard);
    ClickForEdit(kX + 2, kY);  // p = 3
    ChooseFromClipboardMenu(kX + 2, kY, c.item);
    Then([] { PostKey(kEnter); });
    EditInputLine();
    EXPECT_EQ(InputLine(1).text.Str(), c.expected_text);
    EXPECT_EQ(Clipboard().Str(), c.expected_clipboard);
    EXPECT_EQ(CursorColumn(), kX + c.p - 1);
    EXPECT_EQ(TextAt(kX, kY, 12), (c.expected_text + std::string(12, ' ')).substr(0, 12));
  }
}

TEST_F(InputLineTest, APasteOfTheFullClipboardIntoAWideLineKeeps80Characters) {
  CreateInputLine(1, kY, 80, "");
  Clipboard() = PString(std::string(255, 'z'));
  ClickForEdit(3, kY);
  ChooseFromClipboardMenu(3, kY, 3);
  Then([] { PostKey(kEnter); });
  EditInputLine();
  EXPECT_EQ(InputLine(1).text.size(), 80u);
  EXPECT_EQ(Clipboard().size(), 255u);
}

TEST_F(InputLineTest, CutInOneLineAndPasteInAnotherMovesTheText) {
  CreateInputLine(kX, kY, 12, "moved");
  CreateInputLine(kX, kY + 8, 12, "other");
  ClickForEdit(kX, kY);
  ChooseFromClipboardMenu(kX, kY, 1);
  Then([] { PostKey(kEnter); });
  EditInputLine();
  ClickForEdit(kX, kY + 8);
  ChooseFromClipboardMenu(kX, kY + 8, 3);
  Then([] { PostKey(kEnter); });
  EditInputLine();
  EXPECT_EQ(InputLine(1).text, "");
  EXPECT_EQ(InputLine(2).text, "moved");
}

TEST_F(InputLineTest, TheCursorIsHiddenWhileTheClipboardMenuIsOpenAndShownAfterIt) {
  CreateInputLine(kX, kY, 12, "abc");
  ClickForEdit(kX, kY);
  MoveTo(kX, kY);
  Press(MouseButton::kRight);
  Release(MouseButton::kRight);
  bool shown_in_menu = true;
  When([] { return TextAt(kX + 3, kY + 2, 3) == "Cut"; },
       [&shown_in_menu] {
         shown_in_menu = CursorShown();
         MoveTo(kX, kY + 10);
         Press();
         Release();
       });
  bool shown_after_menu = false;
  Then([&shown_after_menu] {
    shown_after_menu = CursorShown();
    PostKey(kEnter);
  });
  EditInputLine();
  EXPECT_FALSE(shown_in_menu);
  EXPECT_TRUE(shown_after_menu);
}

// Enter ends the edit while the pointer still rests on the line: the
// dispatcher's last step edits it again, with the cursor from the pointer.
TEST_F(InputLineTest, EnterOnTheLineStartsASecondEditInTheSameClick) {
  CreateInputLine(kX, kY, 12, "abcdef");
  ClickForEdit(kX + 1, kY);
  PostText("1");
  PostKey(kEnter);
  MoveTo(kX + 4, kY);
  AfterSecondEditStarts([] {
    PostText("2");
    PostKey(kEnter);
  });
  DispatchClick();
  EXPECT_EQ(InputLine(1).text, "a1bc2def");
  EXPECT_FALSE(CursorShown());
}

TEST_F(InputLineTest, ALeftPressOnAnotherLineEndsThisEditAndEditsThatOne) {
  CreateInputLine(kX, kY, 12, "first");
  CreateInputLine(kX, kY + 2, 12, "second");
  ClickForEdit(kX, kY);
  MoveTo(kX + 2, kY + 2);
  Press();
  Release();
  AfterSecondEditStarts([] {
    PostText("Q");
    PostKey(kEnter);
  });
  DispatchClick();
  EXPECT_EQ(InputLine(1).text, "first");
  EXPECT_EQ(InputLine(2).text, "seQcond");
}

}  // namespace
}  // namespace tabulon::testing
