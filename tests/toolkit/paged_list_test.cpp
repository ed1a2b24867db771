// Paged lists: creation and line storage in the display swap file, the page
// drawn from it, the selection pulled back, the position bar, page turns,
// clicks on lines, and nothing at all without DISPLAY.SWP.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "swapstore/swap_store.h"
#include "tests/support/scratch_dir.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kX = 10, kY = 3;
constexpr std::uint8_t kBody = 0xF0, kSelected = 0xBF;
constexpr std::uint16_t kBarCell = 0x8F20, kRestCell = 0xFF20;

// The toolkit fixture with DISPLAY.SWP open in a fresh temporary directory.
class PagedListTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    platform::ResetDos();
    StartSwapStore();
    platform::DosFaultInjection().free_space = 100'000'000;
    OpenDisplaySwap();
    ASSERT_TRUE(DisplaySwapReady());
  }
  void TearDown() override {
    CloseSwapStore();
    ResetSwapStore();
    platform::ResetDos();
    ToolkitTest::TearDown();
  }
  const support::ScratchDir dir_;  // current while the test runs
};

using PagedListWithoutSwapTest = ToolkitTest;

std::string LineText(int j) { return "line " + std::to_string(j); }

// List `number` of `lines` lines "line 1" ... at (kX, kY), height rows.
void CreateFilled(int width, int height, int lines) {
  CreatePagedList(kX, kY, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), lines);
  const auto number = CurrentTables().paged_lists.count;
  for (int j = 1; j <= lines; ++j) ASSERT_TRUE(WritePagedLine(number, j, PString(LineText(j))));
}

// The selected row as drawn: the text row whose first cell has the bar colours.
int BarRow(int height) {
  for (int r = 1; r <= height - 1; ++r) {
    if (AttrAt(kX, kY + r - 1) == kSelected) return r;
  }
  return 0;
}

// The scroll row's cells between the end cells: B filled, R rest, M marker.
std::string PositionCells(int width, int height) {
  std::string cells;
  for (int c = kX + 1; c <= kX + width - 1; ++c) {
    const std::uint16_t cell = LoadCell(c, kY + height - 1);
    cells += cell == kBarCell ? 'B' : cell == kRestCell ? 'R' : cell == kMarker ? 'M' : '?';
  }
  return cells;
}

TEST_F(PagedListTest, CreationCountsPagesAndDrawsTheStepCells) {
  const struct {
    int height, lines, pages;
  } cases[] = {{11, 25, 3}, {11, 30, 3}, {11, 31, 4}, {11, 0, 1}, {2, 3, 3}, {23, 4999, 228}};
  for (const auto& c : cases) {
    DisposeAllWidgets();
    CreatePagedList(kX, kY, 20, static_cast<std::uint8_t>(c.height), c.lines);
    const PagedListRecord& list = PagedList(1);
    EXPECT_EQ(list.page_count, c.pages) << c.lines << " lines on " << c.height - 1 << " rows";
    EXPECT_EQ(list.view_page, 1);
    EXPECT_EQ(list.selected_row, 1);
    EXPECT_EQ(LoadCell(kX, kY + c.height - 1), kBody << 8 | kPagedBackChar);
    EXPECT_EQ(LoadCell(kX + 20, kY + c.height - 1), kBody << 8 | kPagedForwardChar);
  }
}

TEST_F(PagedListTest, CreationAndLinesKeepTheLimits) {
  const struct {
    int width, height, lines, fault;
  } cases[] = {{20, 1, 10, 201},   {20, 0, 10, 201}, {20, 26, 10, 201}, {80, 5, 10, 201},
               {20, 5, 5000, 201}, {20, 5, -1, 201}, {79, 25, 4999, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FaultOf([&c] {
                CreatePagedList(1, 1, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.height),
                                c.lines);
              }),
              c.fault)
        << c.width << " " << c.height << " " << c.lines;
  }
  DisposeAllWidgets();
  CreatePagedList(kX, kY, 4, 5, 3);  // lines of at most 5 characters
  EXPECT_EQ(FaultOf([] { WritePagedLine(1, 0, "a"); }), 201);
  EXPECT_EQ(FaultOf([] { WritePagedLine(1, 4, "a"); }), 201);
  EXPECT_EQ(FaultOf([] { WritePagedLine(1, 3, "123456"); }), 201);
  EXPECT_EQ(FaultOf([] { WritePagedLine(1, 3, "12345"); }), 0);
  DisposeAllWidgets();
  CreatePagedList(1, 1, 79, 5, 1);
  EXPECT_EQ(FaultOf([] { WritePagedLine(1, 1, PString(std::string(80, 'x'))); }), 201);
  EXPECT_EQ(FaultOf([] {
              for (int n = 0; n < 5; ++n) CreatePagedList(1, 1, 10, 3, 0);
            }),
            201);
}

TEST_F(PagedListTest, ListKOfLayerLOwnsSwapPage5LMinus1PlusKMinus1) {
  for (int k = 1; k <= 5; ++k) CreatePagedList(kX, kY, 20, 5, 1);
  SelectLayer(2);
  for (int k = 1; k <= 5; ++k) CreatePagedList(kX, kY, 20, 5, 1);
  for (int layer = 1; layer <= 2; ++layer) {
    SelectLayer(static_cast<std::uint8_t>(layer));
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(PagedListSwapPage(static_cast<std::uint8_t>(k)), 5 * (layer - 1) + (k - 1));
      WritePagedLine(static_cast<std::uint8_t>(k), 1, PString("L" + std::to_string(layer) + "K" + std::to_string(k)));
    }
  }
  EXPECT_EQ(ReadSwapRecord(0, 1), "L1K1");
  EXPECT_EQ(ReadSwapRecord(4, 1), "L1K5");
  EXPECT_EQ(ReadSwapRecord(5, 1), "L2K1");
  EXPECT_EQ(ReadSwapRecord(9, 1), "L2K5");
  EXPECT_EQ(ReadSwapRecord(0, 0), "");  // record 0 is not used
}

// Height 11 gives 10 text rows; page 3 shows lines 21 to 30 from records 21 to 30.
TEST_F(PagedListTest, APageShowsItsLinesReadFromTheSwapPage) {
  CreateFilled(20, 11, 40);
  WriteSwapRecord(1, 22, "another list's line");
  PagedList(1).view_page = 3;
  DrawPagedList(1);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(TextAt(kX, kY + r - 1, 7), LineText(20 + r)) << "row " << r;
  EXPECT_EQ(BarRow(11), 1);
  EXPECT_EQ(AttrAt(kX + 20, kY), kSelected);  // the bar covers columns x to x + w
  EXPECT_EQ(AttrAt(kX, kY + 1), kBody);
}

// 25 lines on pages of 10: page 3 shows lines 21 to 25, rows 6 to 10 stay
// blank, and a selected row 8 is pulled back to row 5 (25 mod 10).
TEST_F(PagedListTest, TheSelectionIsPulledBackToTheLastLine) {
  const struct {
    int lines, page, row, expected;
  } cases[] = {{25, 3, 8, 5}, {30, 3, 8, 8}, {25, 3, 5, 5}, {20, 2, 10, 10}, {21, 3, 4, 1}, {0, 1, 7, 1}};
  for (const auto& c : cases) {
    DisposeAllWidgets();
    CreateFilled(20, 11, c.lines);
    PagedList(1).view_page = c.page;
    PagedList(1).selected_row = c.row;
    DrawPagedList(1);
    EXPECT_EQ(PagedList(1).selected_row, c.expected) << c.lines << " lines, page " << c.page << " row " << c.row;
    EXPECT_EQ(BarRow(11), c.expected);
  }
  DisposeAllWidgets();
  CreateFilled(20, 11, 25);
  PagedList(1).view_page = 3;
  DrawPagedList(1);
  EXPECT_EQ(TextAt(kX, kY + 4, 7), "line 25");
  for (int r = 6; r <= 10; ++r) EXPECT_EQ(LoadCell(kX, kY + r - 1), 0xF0FF) << "row " << r;
}

TEST_F(PagedListTest, AnEmptyListShowsRowOneSelectedAndEmpty) {
  CreateFilled(20, 6, 0);
  EXPECT_EQ(BarRow(6), 1);
  EXPECT_EQ(TextAt(kX, kY, 21), std::string(21, ' '));
  EXPECT_EQ(LoadCell(kX, kY + 1), 0xF0FF);
}

// The swap page still holds the lines of an earlier list in the same slot:
// a selected row past the line count shows an empty bar, never one of them.
TEST_F(PagedListTest, TheSelectedRowPastTheLineCountShowsNoLeftoverLine) {
  CreateFilled(20, 6, 20);
  DisposeAllWidgets();
  CreatePagedList(kX, kY, 20, 6, 0);
  EXPECT_EQ(BarRow(6), 1);
  EXPECT_EQ(TextAt(kX, kY, 21), std::string(21, ' '));
  DisposeAllWidgets();
  CreatePagedList(kX, kY, 20, 6, 4);  // a page beyond the last, written into the record
  PagedList(1).view_page = 3;
  DrawPagedList(1);
  EXPECT_EQ(BarRow(6), 4);
  EXPECT_EQ(TextAt(kX, kY + 3, 21), std::string(21, ' '));
}

// w = 21, d = 4: Trunc(c / 4 * 21) - 1 filled cells between the end cells,
// the rest only while a later page exists.
TEST_F(PagedListTest, ThePositionBarShowsThePage) {
  CreateFilled(21, 5, 16);  // 4 rows a page, 4 pages
  const struct {
    int page;
    std::string cells;
  } cases[] = {{1, std::string(4, 'B') + std::string(16, 'R')},
               {2, std::string(9, 'B') + std::string(11, 'R')},
               {3, std::string(14, 'B') + std::string(6, 'R')},
               {4, std::string(20, 'B')}};
  for (const auto& c : cases) {
    for (int col = kX; col <= kX + 21; ++col) StoreCell(col, kY + 4, kMarker);
    PagedList(1).view_page = c.page;
    DrawPagedList(1);
    EXPECT_EQ(PositionCells(21, 5), c.cells) << "page " << c.page;
    EXPECT_EQ(LoadCell(kX, kY + 4), kMarker);
    EXPECT_EQ(LoadCell(kX + 21, kY + 4), kMarker);
  }
  // A page count of 0 written into the record: the division fails, nothing is filled.
  for (int col = kX; col <= kX + 21; ++col) StoreCell(col, kY + 4, kMarker);
  PagedList(1).page_count = 0;
  DrawPagedList(1);
  EXPECT_EQ(PositionCells(21, 5), std::string(20, 'M'));
}

TEST_F(PagedListTest, TheEndCellsTurnPagesAndKeepTheSelectedRow) {
  CreateFilled(20, 11, 25);  // 3 pages; scroll row 13, end cells 10 and 30
  const int scroll = kY + 10;
  ClickAt(kX + 3, kY + 7, ClickPagedList);   // row 8
  const struct {
    int column, page, row;
  } cases[] = {{kX, 1, 8},      {kX + 20, 2, 8}, {kX + 20, 3, 5}, {kX + 20, 3, 5},
               {kX + 5, 3, 5},  {kX, 2, 5},      {kX, 1, 5},      {kX, 1, 5}};
  for (const auto& c : cases) {
    ClickAt(c.column, scroll, ClickPagedList);
    EXPECT_EQ(PagedList(1).view_page, c.page) << "column " << c.column;
    EXPECT_EQ(PagedList(1).selected_row, c.row) << "column " << c.column;
    const std::string first = LineText(10 * (c.page - 1) + 1);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(first.size()) + 1), first + "\xFF");
  }
  EXPECT_EQ(PagedChoice(1), 8);  // page turns leave it alone
}

TEST_F(PagedListTest, AClickOnALineSelectsIt) {
  CreateFilled(20, 11, 25);
  PagedList(1).view_page = 3;  // lines 21..25 on rows 1..5
  DrawPagedList(1);
  const struct {
    int column, row, selected, choice;
  } cases[] = {{kX + 20, kY + 1, 2, 22}, {kX, kY + 4, 5, 25}, {kX + 21, kY + 2, 5, 25},
               {kX + 3, kY + 7, 5, 25},  {kX + 3, kY + 10, 5, 25}, {kX - 1, kY, 5, 25}};
  for (const auto& c : cases) {
    ClickAt(c.column, c.row, ClickPagedList);
    EXPECT_EQ(PagedList(1).selected_row, c.selected) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(PagedChoice(1), c.choice);
    EXPECT_EQ(BarRow(11), c.selected);
  }
}

TEST_F(PagedListTest, ClickingTheSelectedLineDoesNotRedraw) {
  CreateFilled(20, 11, 25);
  ClickAt(kX + 2, kY + 3, ClickPagedList);
  StoreCell(kX + 15, kY + 1, kMarker);
  ClickAt(kX + 2, kY + 3, ClickPagedList);
  EXPECT_EQ(LoadCell(kX + 15, kY + 1), kMarker);
}

// Row 8 selected, two pages on (pulled back to row 5), two pages back, row 8
// again: the row changed, so the list is drawn and the bar is on row 8.
TEST_F(PagedListTest, ARowPulledBackAndClickedAgainIsRedrawn) {
  CreateFilled(20, 11, 25);
  const int scroll = kY + 10;
  ClickAt(kX + 2, kY + 7, ClickPagedList);
  ClickAt(kX + 20, scroll, ClickPagedList);
  ClickAt(kX + 20, scroll, ClickPagedList);
  ClickAt(kX, scroll, ClickPagedList);
  ClickAt(kX, scroll, ClickPagedList);
  EXPECT_EQ(BarRow(11), 5);
  ClickAt(kX + 2, kY + 7, ClickPagedList);
  EXPECT_EQ(PagedList(1).selected_row, 8);
  EXPECT_EQ(PagedChoice(1), 8);
  EXPECT_EQ(BarRow(11), 8);
}

// Rows at or below the line count pass the click on to the next list.
TEST_F(PagedListTest, RowsBeyondTheLineCountPassTheClickOn) {
  CreateFilled(20, 11, 3);
  CreateFilled(20, 11, 9);
  ClickAt(kX + 2, kY + 5, ClickPagedList);
  EXPECT_EQ(PagedList(1).selected_row, 1);
  EXPECT_EQ(PagedList(2).selected_row, 6);
  EXPECT_EQ(PagedChoice(2), 6);
  EXPECT_EQ(PagedChoice(1), 0);
}

TEST_F(PagedListTest, HintsAreKeptTo80Characters) {
  CreatePagedList(kX, kY, 20, 5, 0);
  EXPECT_TRUE(PagedList(1).hint.empty());
  SetPagedListHint(1, PString(std::string(90, 'h')));
  EXPECT_EQ(PagedList(1).hint.size(), 80u);
}

TEST_F(PagedListWithoutSwapTest, WithoutDisplaySwpNothingIsDrawnOrClicked) {
  ASSERT_FALSE(DisplaySwapReady());
  FillPattern();
  const std::vector<std::uint8_t> before = Screen();
  CreatePagedList(kX, kY, 20, 11, 25);
  EXPECT_FALSE(WritePagedLine(1, 1, "line 1"));
  DrawPagedList(1);
  EXPECT_EQ(Screen(), before);
  const struct {
    int column, row;
  } clicks[] = {{kX + 2, kY}, {kX + 2, kY + 5}, {kX + 20, kY + 10}, {kX, kY + 10}};
  for (const auto& c : clicks) {
    PressAt(c.column, c.row);
    Release();
    ClickPagedList();
    ApplyPending();
  }
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(PagedList(1).view_page, 1);
  EXPECT_EQ(PagedList(1).selected_row, 1);
  EXPECT_EQ(PagedChoice(1), 0);
  // It does not even wait for the release.
  PressAt(kX + 2, kY);
  EXPECT_FALSE(StoppedByHost([] { ClickPagedList(); }));
  EXPECT_EQ(MouseButtons(), 1);
}

}  // namespace
}  // namespace tabulon::testing
