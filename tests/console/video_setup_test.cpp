// The text-mode set, the console start-up, the cursor shape, the palette
// remap and the console's key services.
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/console/console_fixture.h"
#include "tests/support/cases.h"

namespace tabulon {
namespace {

using VideoSetupTest = ConsoleTest;

std::uint8_t BiosMode() { return platform::PeekByte(platform::kBiosDataSegment, platform::kBdaVideoMode); }

void SetBiosLastRow(std::uint8_t last_row) {
  platform::PokeByte(platform::kBiosDataSegment, platform::kBdaLastRow, last_row);
}

// Reads a CRT controller register through its port pair: the index goes to 3D4h, then the value is
// read from 3D5h. The index register keeps the new value, so a later write to 3D5h needs its own
// index first.
std::uint8_t Crtc(std::uint8_t index) {
  platform::OutPort(0x3D4, index);
  return platform::InPort(0x3D5);
}

// The low byte chooses the mode and anything but a text mode becomes 3. LastTextMode holds the
// mode really set, so 0107h is recorded as 0007h, without its high byte.
TEST_F(VideoSetupTest, SetTextModeFallsBackToMode3) {
  struct Case {
    std::uint16_t requested;
    int mode;
  };
  static constexpr Case kCases[] = {
      // requested  mode set
      {0x0007, 7},
      {0x0013, 3},  // a graphics mode
      {0x0000, 0},
      {0x0004, 3},
      {0x00FF, 3},
      {0x0107, 7},  // the high byte (more rows) does not choose the mode
  };
  support::ForEachCase(kCases, [&](const auto& c) {
    SetTextMode(c.requested);
    EXPECT_EQ(BiosMode(), c.mode);
    EXPECT_EQ(Console().LastTextMode, c.mode);
  });
}

TEST_F(VideoSetupTest, ModeSetClearsAndRestoresTheAttribute) {
  TextScreen().NormalAttribute = 0x1E;
  TextScreen().CurrentAttribute = 0xF0;
  StoreCell(10, 10, 0x4F41);
  SetTextMode(3);
  // The mode set blanks the page with attribute 07h whatever NormalAttribute is; only the
  // attribute for later writing goes back to 1Eh.
  EXPECT_EQ(LoadCell(10, 10), 0x0720);
  EXPECT_EQ(CurrentAttribute(), 0x1E);
}

// Started with 50 rows, the program records that, and the mode set with
// LastTextMode at the end gives the 80 x 25 mode 3.
TEST_F(VideoSetupTest, LastTextModeRecordsMoreThan25Rows) {
  // The BIOS keeps the number of the last row counted from 0, so 49 means 50 rows. StartConsole
  // notes more than 25 rows as 1 in the high byte, which gives 0103h for mode 3.
  SetBiosLastRow(49);
  StartConsole();
  EXPECT_EQ(Console().LastTextMode, 0x0103);
  SetTextMode(Console().LastTextMode);
  EXPECT_EQ(BiosMode(), 3);
  EXPECT_EQ(Console().LastTextMode, 0x0003);

  SetBiosLastRow(0);  // an adapter that leaves DL at 0 has 25 rows
  StartConsole();
  EXPECT_EQ(Console().LastTextMode, 0x0003);
}

TEST_F(VideoSetupTest, StartConsoleKeepsATextModeAndReadsTheNormalAttribute) {
  SetTextMode(7);
  // The mark goes in after the mode set, which would have cleared it, so finding it at the end
  // proves that StartConsole set no mode of its own.
  platform::PokeByte(platform::kMonoTextSegment, 0, 'M');
  const auto attribute_7_5 = static_cast<std::uint16_t>(platform::TextCellOffset(7, 5) + 1);  // column 7, row 5
  platform::PokeByte(platform::kMonoTextSegment, attribute_7_5, 0x9E);
  // The BIOS counts from 0: row 4, column 6 is the cell at column 7, row 5 written above.
  // StartConsole takes the attribute under the cursor, and 9Eh without bit 7 is 1Eh.
  platform::SetCursorPosition(0, 4, 6);
  StartConsole();
  EXPECT_EQ(BiosMode(), 7);
  EXPECT_EQ(Console().LastTextMode, 7);
  EXPECT_EQ(TextScreen().NormalAttribute, 0x1E) << "bit 7 cleared";
  EXPECT_EQ(CurrentAttribute(), 0x1E);
  EXPECT_EQ(platform::PeekByte(platform::kMonoTextSegment, 0), 'M') << "no mode set, nothing cleared";
}

TEST_F(VideoSetupTest, HideCursorWritesOnlyTheStartRegister) {
  // Register 0Bh, the cursor's end line, gets a value ShowCursor does not use, so the test can
  // tell whether HideCursor touched it. Hiding sets only bit 5 of register 0Ah, the cursor-off
  // bit.
  platform::OutPort(0x3D4, 0x0B);
  platform::OutPort(0x3D5, 0x07);
  HideCursor();
  EXPECT_EQ(Crtc(0x0A), 0x20);
  EXPECT_EQ(Crtc(0x0B), 0x07);
  EXPECT_FALSE(platform::HardwareCursor().visible);
  ShowCursor();
  const platform::CursorShape shape = platform::HardwareCursor();
  EXPECT_TRUE(shape.visible);
  EXPECT_EQ(shape.first_line, 0x0D);
  EXPECT_EQ(shape.last_line, 0x0E);
}

TEST_F(VideoSetupTest, RemapPaletteAndBlink) {
  RemapPalette();
  DisableBlink();
  static constexpr std::uint8_t kExpected[16] = {0x00, 0x26, 0x18, 0x19, 0x17, 0x2E, 0x37, 0x07,
                                                 0x38, 0x34, 0x0F, 0x08, 0x3C, 0x27, 0x3E, 0x3F};
  for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(platform::Video().palette[reg], kExpected[reg]) << reg;
  EXPECT_FALSE(platform::Video().blink);
  // A mode set loads the default palette and turns blinking on again, so both calls have to be
  // repeated after each one.
  SetTextMode(3);
  EXPECT_EQ(platform::Video().palette[1], platform::kDefaultPalette[1]);
  EXPECT_TRUE(platform::Video().blink);
}

// Three keys come out as four bytes. A key without a character gives 0 and then its scan code, and
// KeyPressed must stay true between the two; a key with both bytes zero gives 3, the code of
// Ctrl-C.
TEST_F(VideoSetupTest, ReadKeySplitsExtendedKeys) {
  platform::PushKey(0x48, 0x00);  // cursor up
  platform::PushKey(0x00, 0x00);  // what Ctrl-Break leaves
  platform::PushKey(0x1E, 'a');
  const std::uint8_t kExpected[] = {0x00, 0x48, 3, 'a'};
  for (std::uint8_t expected : kExpected) {
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), expected);
  }
  EXPECT_FALSE(KeyPressed());
}

TEST_F(VideoSetupTest, FlushKeyboardConsumesBothBytesOfAnExtendedKey) {
  platform::PushKey(0x1E, 'a');
  platform::PushKey(0x4B, 0x00);
  FlushKeyboard();
  EXPECT_EQ(platform::KeysWaiting(), 0);
  EXPECT_FALSE(Console().HeldExtendedByte);

  // Here the BIOS buffer is already empty: ReadKey has returned the 0 and holds 50h for the next
  // call, so emptying the buffer alone would leave a stray 'P'.
  platform::PushKey(0x50, 0x00);
  EXPECT_EQ(ReadKey(), 0);
  FlushKeyboard();
  EXPECT_FALSE(KeyPressed()) << "the held scan code was flushed too";
}

// The low four bits are the Shift, Ctrl and Alt keys held down, the high four the lock and insert
// toggles. The result is the old byte AND F0h, for example 7Fh to 70h.
TEST_F(VideoSetupTest, ClearShiftStatesKeepsOnlyTheToggles) {
  const std::uint8_t kCases[][2] = {{0x7F, 0x70}, {0x8F, 0x80}, {0x0F, 0x00}, {0xF0, 0xF0}};
  for (const auto& c : kCases) {
    platform::PokeByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags, c[0]);
    ClearShiftStates();
    EXPECT_EQ(platform::PeekByte(platform::kBiosDataSegment, platform::kBdaKeyboardFlags), c[1]) << int(c[0]);
  }
}

}  // namespace
}  // namespace tabulon
