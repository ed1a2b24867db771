// Program start, toolkit start-up and shut-down: their effects on the PC.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fault/fault_reporter.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "platform/dos.h"
#include "swapstore/swap_store.h"
#include "tests/support/scratch_dir.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

// The scratch directory is a member, so it exists before SetUp and outlives TearDown, which may
// still have to close a swap file in it.
class StartupTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The shared set-up has already built the clipboard menus. They are discarded here so that the
    // tests see what StartToolkit itself creates.
    DiscardToolkitState();
    ResetSwapStore();
    ResetFaultReporter();
    // A recognisable standard font, so that a glyph load that touched other
    // characters, or a mode set that left the toolkit's glyphs, shows.
    static std::uint8_t font[platform::kFontChars][platform::kGlyphRows];
    // Character xor row gives every character a different byte in any given row: 0xFB has 0xF9 in
    // row 2, where the toolkit's glyph has 0xC3.
    for (int ch = 0; ch < platform::kFontChars; ++ch)
      for (int row = 0; row < platform::kGlyphRows; ++row) font[ch][row] = static_cast<std::uint8_t>(ch ^ row);
    platform::InstallStandardFont(font);
    SetMode(3);
  }
  void TearDown() override {
    // Tests that call EndToolkit have closed the store already; the others leave it open.
    if (SwapStore().open) CloseSwapStore();
    platform::DosFaultInjection() = platform::DosFaults{};
    ToolkitTest::TearDown();
  }
  // DISPLAY.SWP goes to the current directory: one of its own for each test,
  // since the tests may run side by side.
  const support::ScratchDir directory_;
  static void SetMode(std::uint8_t mode) { platform::SetVideoMode(mode); }
};

TEST_F(StartupTest, ProgramStartSetsUpTheModulesBeforeTheToolkitChangesTheMode) {
  // A monochrome start makes the order visible: StartProgram picks the monochrome segment from
  // mode 7, and the later switch to mode 3 must not change that choice.
  SetMode(7);
  StartProgram();
  EXPECT_EQ(platform::CurrentExitHandler(), &FaultExitHandler);
  EXPECT_EQ(SwapStore().file_name, "SYSTEM.SWP");
  EXPECT_EQ(Colors().TipText.background, 10);
  EXPECT_EQ(ScreenSaveStack().SnapshotVideoSegment, platform::kMonoTextSegment)
      << "chosen from the mode at program start";
  StartToolkit();
  EXPECT_EQ(platform::Video().mode, 3);
  EXPECT_EQ(ScreenSaveStack().SnapshotVideoSegment, platform::kMonoTextSegment);
}

TEST_F(StartupTest, StartToolkitPreparesTheAdapterKeyboardAndToolkitState) {
  StartProgram();
  platform::PushKey(0x1E, 'a');
  platform::PushKey(0x48, 0);  // an extended key: both bytes must go
  // Of 0x7F only 0x70 may remain: start-up clears the low four bits, which the BIOS sets while
  // Shift, Ctrl or Alt is held, and keeps the lock and insert states above them.
  platform::PokeByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags, 0x7F);
  // The cursor is shown first so that finding it hidden afterwards proves that start-up hid it.
  ShowCursor();
  StartToolkit();
  EXPECT_EQ(Registry().CurrentLayer, 1);
  EXPECT_EQ(platform::KeysWaiting(), 0);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(platform::PeekByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags), 0x70);
  EXPECT_FALSE(platform::HardwareCursor().visible);
  EXPECT_FALSE(platform::Video().blink);
  EXPECT_EQ(platform::Video().mode, 3);
  const std::uint8_t remapped[16] = {0x00, 0x26, 0x18, 0x19, 0x17, 0x2E, 0x37, 0x07,
                                     0x38, 0x34, 0x0F, 0x08, 0x3C, 0x27, 0x3E, 0x3F};
  for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(platform::Video().palette[reg], remapped[reg]) << reg;
  EXPECT_TRUE(DisplaySwapReady());
  EXPECT_TRUE(std::filesystem::exists("DISPLAY.SWP"));
  // Both layers must have the clipboard menu in slot 0, outside the count, so the program's own
  // menus still start at 1. The loop leaves layer 2 selected, which is why CurrentLayer is checked
  // before it.
  for (std::uint8_t layer : {1, 2}) {
    SelectLayer(layer);
    EXPECT_EQ(PopupMenu(0).items[3], "Delete");
    EXPECT_EQ(CurrentTables().popup_menus.count, 0);
  }
  EXPECT_TRUE(Clipboard().empty());
}

TEST_F(StartupTest, TheGlyphLoadRedrawsOnlyTheTwoMarks) {
  StartProgram();
  StartToolkit();
  for (int ch = 0; ch < platform::kFontChars; ++ch) {
    for (int row = 0; row < platform::kGlyphRows; ++row) {
      // The table holds two glyphs of 16 bytes, 0xFA first: row 2 of 0xFB is entry 16 + 2 = 18.
      const std::uint8_t expected = ch == 0xFA   ? kToolkitGlyphs[row]
                                    : ch == 0xFB ? kToolkitGlyphs[16 + row]
                                                 : platform::StandardFont()[ch][row];
      ASSERT_EQ(platform::Video().font[ch][row], expected) << "character " << ch << " row " << row;
    }
  }
  // The loop compares with the same table the load uses, so a changed table would pass it. These
  // literals pin one row of each glyph.
  EXPECT_EQ(platform::Video().font[0xFA][6], 0x3C);
  EXPECT_EQ(platform::Video().font[0xFB][2], 0xC3);
  // CX carries the number of characters in the BIOS font load; a larger count would overwrite
  // neighbours of the two marks.
  EXPECT_EQ(Startup().GlyphRegisters.CX, 2);
}

TEST_F(StartupTest, EndToolkitFreesTheWidgetsSetsMode3AndDeletesTheSwapFile) {
  SetMode(1);  // started in another text mode
  StartProgram();
  StartToolkit();
  CreateWindow(1, 1, 45, 20, 1, "Tabulon");
  CreateLabel(3, 3, "  ");
  CreatePushButton(3, 5, 0, " C ");
  // Pushed after start-up, so only the flush in EndToolkit can remove it.
  platform::PushKey(0x1E, 'a');
  EndToolkit();
  EXPECT_EQ(CurrentTables().labels.count + CurrentTables().push_buttons.count, 0);
  EXPECT_EQ(CurrentTables().windows.count, 1) << "windows are not disposed of here";
  EXPECT_EQ(platform::KeysWaiting(), 0);
  EXPECT_EQ(platform::Video().mode, 3) << "not the mode the program started in";
  EXPECT_TRUE(platform::Video().blink);
  EXPECT_EQ(platform::Video().palette[1], platform::kDefaultPalette[1]);
  EXPECT_EQ(platform::Video().font[0xFB][2], platform::StandardFont()[0xFB][2]);
  EXPECT_EQ(LoadCell(1, 1), 0x0720) << "the mode set cleared the screen";
  EXPECT_FALSE(SwapStore().open);
  EXPECT_FALSE(std::filesystem::exists("DISPLAY.SWP"));
}

TEST_F(StartupTest, WithoutSpaceForTheSwapFileStartAndEndCompleteWithoutIt) {
  // With this little free space the swap file is not created. The hidden cursor below shows that
  // the rest of start-up still ran, and EndToolkit must then cope with a store that was never
  // opened.
  platform::DosFaultInjection().free_space = 3999999;
  StartProgram();
  StartToolkit();
  EXPECT_FALSE(DisplaySwapReady());
  EXPECT_FALSE(std::filesystem::exists("DISPLAY.SWP"));
  EXPECT_FALSE(platform::HardwareCursor().visible);
  EndToolkit();
  EXPECT_EQ(platform::Video().mode, 3);
}

// Kept as designed: a fatal fault ends the program without EndToolkit, so
// DISPLAY.SWP stays in the directory (the next start-up truncates it).
TEST_F(StartupTest, AFaultEndsTheProgramWithoutShutDownAndLeavesTheSwapFile) {
  const int status = platform::RunProgram([] {
    StartProgram();
    StartToolkit();
    CreateLabel(1, 1, "x");
    // Only one label exists, so asking for the second raises the fault that ends the program;
    // RunProgram returns its exit code.
    Label(2);
  });
  EXPECT_EQ(status, 201);
  EXPECT_TRUE(std::filesystem::exists("DISPLAY.SWP"));
  ResetSwapStore();
  // Overwritten rather than emptied with FreeBothLayers, which would free the same records a
  // second time.
  Registry() = RegistryState{};  // the run time freed every record at the end
}

}  // namespace
}  // namespace tabulon::testing
