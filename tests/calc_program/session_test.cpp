// The real program driven by scripts: dragging, the missing mouse, the two
// options and their colours, the hover tips, the program menu (restart,
// information, shut, nothing), the screen after a restart and the
// behaviour kept on purpose around faults.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "tests/calc_program/tabulon_run.h"

namespace tabulon::testing {
namespace {

// Text cells of some keys (the caption's middle row) and of the option boxes.
constexpr const char* kKey7 = "20 6";
constexpr const char* kKey8 = "25 6";
constexpr const char* kMemoryAdd = "12 6";
constexpr const char* kSensitiveBox = "8 18";
constexpr const char* kVividBox = "8 19";
constexpr const char* kAway = "60 23";  // outside the window
// A right click at (60, 10) opens the menu clamped to columns 49-80 with its
// items on rows 12-15; these cells hit the items.
constexpr const char* kMenuAt = "rclick 60 10\n";
constexpr const char* kRestart = "click 55 12\n";
constexpr const char* kShut = "click 55 13\n";
constexpr const char* kSeparator = "click 55 14\n";
constexpr const char* kInformation = "click 55 15\n";

std::string Line(const std::string& verb, const char* cell) { return verb + " " + cell + "\n"; }

// The attribute of every cell of a key's block (caption + 4 by 3).
void ExpectKeyAttr(const CellDump& dump, int column, int row, int width, std::uint8_t attr) {
  for (int r = row; r < row + 3; ++r) {
    for (int c = column; c < column + width; ++c) EXPECT_EQ(dump.Attr(c, r), attr) << c << "," << r;
  }
}

std::vector<CellDump> CellDumps(const std::string& out, int count) {
  const std::vector<std::string> lines = Lines(out);
  std::vector<CellDump> dumps;
  for (int i = 0; i < count; ++i) dumps.push_back(ParseCells(lines, 25 * static_cast<std::size_t>(i)));
  return dumps;
}

TEST(Session, DraggedWindowTakesItsKeysAlong) {
  // Grabbed at column 10 of the title and dropped at (30, 5): the window
  // moves to column 21, row 5, so key 7's caption is at (40, 10).
  const TabulonRun run = RunTabulon({}, "drag 10 1 30 5\nclick 40 10\nclick 20 6\ndump row 7 23 64\ndump cells\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], DisplayLine("  ", "7."));  // the click on the old place hit nothing
  const CellDump dump = ParseCells(lines, 1);
  EXPECT_EQ(dump.Text(21, 5, 7), "Tabulon");
  EXPECT_EQ(dump.Attr(21, 5), 0xBF);
  EXPECT_EQ(dump.Attr(1, 1), 0x07);  // uncovered from the window's snapshot
  EXPECT_EQ(dump.Text(1, 1, 20), std::string(20, ' '));
  EXPECT_EQ(dump.Text(27, 22, 23), "Enable sensitive button");
}

TEST(Session, WithoutAMouseTheThreeLinesStayAndNoSwapFileIsLeft) {
  for (const auto& args : {std::vector<std::string>{"--no-mouse", "--keys", "1 +"},
                           std::vector<std::string>{"--script", "-", "--no-mouse"}}) {
    const TabulonRun run = RunTabulon(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Tabulon\nVersion 1.0.0298  (c) 2026 The Tabulon developers\nThis program requires a mouse.\n");
    EXPECT_FALSE(run.swap_left);
  }
}

// Unchecking "Use vivid colors" changes nothing on screen; the next
// highlight redraws the keypad in the default set and the next tip is A0h.
TEST(Session, VividColoursOffShowOnlyAtTheNextRedraw) {
  const std::string script = Line("move", kAway) + Line("move", kKey7) + Line("click", kVividBox) +
                             Line("move", kAway) + "dump cells\n" + Line("move", kKey8) + "dump cells\n" +
                             Line("move", kSensitiveBox) + "dump cells\n";
  const TabulonRun run = RunTabulon({}, script);
  const std::vector<CellDump> dumps = CellDumps(run.out, 3);
  EXPECT_EQ(dumps[0].Char(4, 19), ' ');
  ExpectKeyAttr(dumps[0], 18, 5, 5, 0xAF);  // still hot in the vivid colours
  ExpectKeyAttr(dumps[0], 23, 5, 5, 0x37);
  ExpectKeyAttr(dumps[1], 18, 5, 5, 0x87);
  ExpectKeyAttr(dumps[1], 23, 5, 5, 0x8F);
  ExpectKeyAttr(dumps[1], 3, 14, 7, 0x87);
  EXPECT_EQ(dumps[2].Text(11, 19, 41), "Highlight button whichever mouse point to");
  EXPECT_EQ(dumps[2].Attr(11, 19), 0xA0);
}

TEST(Session, VividColoursOffAndOnAgainBeforeARedrawKeepTheVividSet) {
  const std::string script = Line("move", kAway) + "dump cells\n" + Line("click", kVividBox) +
                             Line("click", kVividBox) + Line("move", kAway) + "dump cells\n" +
                             Line("move", kKey8) + "dump cells\n";
  const TabulonRun run = RunTabulon({}, script);
  const std::vector<CellDump> dumps = CellDumps(run.out, 3);
  EXPECT_EQ(dumps[0].rows, dumps[1].rows);
  ExpectKeyAttr(dumps[2], 23, 5, 5, 0xAF);
  ExpectKeyAttr(dumps[2], 18, 5, 5, 0x37);
}

// With the highlight off the key last highlighted stays hot until a click.
// The pointer leaves the box for a blank cell first: the box's tip holds the
// pass that follows the click, and that pass still highlights once before
// it takes the option over.
TEST(Session, SensitiveButtonOffStopsTheHighlight) {
  const std::string script = Line("move", kKey7) + Line("click", kSensitiveBox) + Line("move", kAway) +
                             Line("move", kKey8) +
                             "dump cells\n" + Line("click", kKey8) + Line("move", kAway) + "dump cells\n";
  const TabulonRun run = RunTabulon({}, script);
  const std::vector<CellDump> dumps = CellDumps(run.out, 2);
  EXPECT_EQ(dumps[0].Char(4, 18), ' ');
  ExpectKeyAttr(dumps[0], 18, 5, 5, 0xAF);
  ExpectKeyAttr(dumps[0], 23, 5, 5, 0x37);
  ExpectKeyAttr(dumps[1], 23, 5, 5, 0xAF);
  ExpectKeyAttr(dumps[1], 18, 5, 5, 0x37);
  EXPECT_EQ(dumps[1].Text(3, 3, 42), DisplayLine("  ", "8."));
}

// A tip opens one row below and one column right of the pointer, its text
// two columns further in; leaving the box restores the screen.
TEST(Session, TheTwoCheckBoxesShowTheirHints) {
  const std::string script = Line("move", kAway) + "dump cells\n" + Line("move", kSensitiveBox) + "dump cells\n" +
                             Line("move", kAway) + "dump cells\n" + Line("move", kVividBox) + "dump cells\n";
  const TabulonRun run = RunTabulon({}, script);
  const std::vector<CellDump> dumps = CellDumps(run.out, 4);
  EXPECT_EQ(dumps[1].Text(11, 19, 41), "Highlight button whichever mouse point to");
  EXPECT_EQ(dumps[3].Text(11, 20, 44), "Switch between vivid or default color scheme");
  for (int c = 9; c <= 9 + 41 + 4; ++c) EXPECT_EQ(dumps[1].Attr(c, 19), 0xE0) << c;
  EXPECT_EQ(dumps[1].Attr(9 + 41 + 5, 19), 0x07);
  EXPECT_EQ(dumps[0].rows, dumps[2].rows);
}

TEST(Session, RestartClearsMemoryAndReturnsBothOptionsAndTheVividColours) {
  const std::string script = Line("click", kKey7) + Line("click", kMemoryAdd) + Line("click", kVividBox) +
                             Line("click", kSensitiveBox) + "dump row 3 3 44\n" + kMenuAt + kRestart +
                             Line("move", kKey8) + "dump cells\n" + "click 12 12\ndump row 3 3 44\n";
  const TabulonRun run = RunTabulon({}, script);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], DisplayLine(" M", "7."));
  const CellDump dump = ParseCells(lines, 1);
  EXPECT_EQ(dump.Text(3, 3, 42), DisplayLine("  ", "0."));
  EXPECT_EQ(dump.Char(4, 18), 0xFB);
  EXPECT_EQ(dump.Char(4, 19), 0xFB);
  ExpectKeyAttr(dump, 23, 5, 5, 0xAF);  // highlighted again, vivid
  ExpectKeyAttr(dump, 18, 5, 5, 0x37);
  EXPECT_EQ(lines[26], DisplayLine("  ", "0."));  // MR: the memory is empty
}

// A restart returns the screen to the start's, cell for cell: the area
// outside the window in the normal attribute (the menu's highlight F0h was
// still current when the build cleared the screen), and the same under the
// window, which a drag uncovers from the window's snapshot.
TEST(Session, AfterARestartTheScreenIsCellForCellTheScreenAfterTheStart) {
  const std::string look = "move 75 3\ndump cells\ndrag 10 1 30 5\nmove 75 3\ndump cells\n";
  const TabulonRun run = RunTabulon({}, look + kMenuAt + kRestart + look);
  EXPECT_EQ(run.status, 0);
  const std::vector<CellDump> dumps = CellDumps(run.out, 4);
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    for (int c = 1; c <= platform::kScreenColumns; ++c) {
      ASSERT_EQ(dumps[2].rows.at(r - 1).at(c - 1), dumps[0].rows.at(r - 1).at(c - 1)) << "built: " << c << "," << r;
      ASSERT_EQ(dumps[3].rows.at(r - 1).at(c - 1), dumps[1].rows.at(r - 1).at(c - 1)) << "dragged: " << c << "," << r;
    }
  }
  EXPECT_EQ(dumps[2].Attr(80, 25), 0x07);
  EXPECT_EQ(dumps[3].Attr(1, 1), 0x07);
}

TEST(Session, InformationBoxShowsTheTwoLinesUntilAClick) {
  const std::string script = Line("move", kAway) + "dump cells\n" + kMenuAt + kInformation + "dump cells\n" +
                             "click 70 23\n" + Line("move", kAway) + "dump cells\n" + Line("click", kKey8) +
                             "dump row 3 3 44\n";
  const TabulonRun run = RunTabulon({}, script);
  const std::vector<CellDump> dumps = CellDumps(run.out, 3);
  // Opened at the click on (55, 15) and moved left to fit: columns 27-80, rows 16-19.
  EXPECT_EQ(dumps[1].Text(29, 17, 7), "Tabulon");
  EXPECT_EQ(dumps[1].Text(29, 18, 49), "Version 1.0.0298  (c) 2026 The Tabulon developers");
  EXPECT_EQ(dumps[1].Attr(27, 16), 0xD0);
  EXPECT_EQ(dumps[0].rows, dumps[2].rows);
  EXPECT_EQ(Lines(run.out).back(), DisplayLine("  ", "8."));
}

// A click on the separator row or outside the menu closes it and changes nothing.
TEST(Session, MenuClosedWithoutAChoiceChangesNothing) {
  for (const std::string& choice : {std::string(kSeparator), std::string("click 10 23\n")}) {
    SCOPED_TRACE(choice);
    const std::string script = Line("click", kKey7) + Line("click", kMemoryAdd) + Line("move", kAway) +
                               "dump cells\n" + kMenuAt + choice + Line("move", kAway) + "dump cells\n";
    const TabulonRun run = RunTabulon({}, script);
    const std::vector<CellDump> dumps = CellDumps(run.out, 2);
    EXPECT_EQ(dumps[0].rows, dumps[1].rows);
    EXPECT_EQ(dumps[1].Text(3, 3, 42), DisplayLine(" M", "7."));
  }
}

TEST(Session, ShutProgramEndsAtOnceWithStatusZeroAndNoSwapFile) {
  const std::string script = Line("click", kKey7) + kMenuAt + kShut + "dump row 3 3 44\n";
  const TabulonRun run = RunTabulon({}, script);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");  // the later dump never runs; the mode set left a blank screen
  EXPECT_FALSE(run.swap_left);
}

TEST(Session, OffKeyEndsWithStatusZeroAndNoSwapFile) {
  const TabulonRun run = RunTabulon({}, "click 5 15\ndump row 3 3 44\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(run.swap_left);
}

// Kept as designed: a fatal fault ends the program through the fault
// reporter without the toolkit's end, so DISPLAY.SWP stays behind. A heap
// too small for the window's screen copy faults during the first build.
TEST(Session, AFaultLeavesTheSwapFileBehind) {
  const TabulonRun run = RunTabulon({"--heap", "6000"}, "dump row 3 3 44\n");
  EXPECT_EQ(run.status, 203);
  EXPECT_TRUE(run.swap_left);
  EXPECT_EQ(run.out.rfind("Fault 203", 0), 0u) << run.out;
}

}  // namespace
}  // namespace tabulon::testing
