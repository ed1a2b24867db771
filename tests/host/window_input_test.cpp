// The window's events as the emulated PC's input, read back through the
// mouse driver and the keyboard BIOS as the program sees them. No display
// is needed: the events are built by hand as SDL delivers them.
#include "host/window/window_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/core/run_core.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "tests/support/cases.h"

namespace tabulon::host {
namespace {

// Checks the path from an SDL event to what the emulated program reads. TranslateWindowEvent posts
// buttons and keys to the platform's input queue at once but holds motion back in a WindowInput,
// so a test must call FlushWindowInput before a lone move can be polled. Poll and ReadKeys then
// read the result through interrupts 33h and 16h. The machine and the queue are shared by all the
// tests, so the fixture resets them before each one.
SDL_Event Motion(int x, int y) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// The event's state field stays zero even for a press, so only the event type tells a press from a
// release here.
SDL_Event Button(bool down, Uint8 button, int x, int y) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_TEXTINPUT;
  // The copy stops one byte short of the array, and the cleared event supplies the terminating
  // zero. Longer text would be cut.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Only the keycode and modifiers are set. The scancode stays zero, so the translation has to work
// from the keycode.
SDL_Event KeyDown(SDL_Keycode key, Uint16 modifiers) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

// Position in the mouse driver's units, 8 to a text cell both ways, with buttons as bits: 1 left,
// 2 right, 4 middle.
struct DriverState {
  std::uint16_t x, y, buttons;
};

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    ResetHostInput();
    platform::SetHoldPolls(0);  // every poll applies the next event
  }

  // One poll of the driver's position and buttons, as the program makes it.
  static DriverState Poll() {
    platform::RegisterRecord regs;
    regs.AX = 3;
    // With no hold polls, each call also applies the next pending event, so tests count polls to
    // step through a sequence.
    platform::Interrupt(0x33, regs);
    return DriverState{regs.CX, regs.DX, regs.BX};
  }

  // The keys the program reads back with INT 16h AH=00h, as (scan, char).
  static std::vector<std::pair<int, int>> ReadKeys() {
    while (platform::PendingInputCount() > 0) Poll();
    std::vector<std::pair<int, int>> keys;
    // Function 00h waits for a key when none is there, so the count is checked before each read.
    while (platform::KeysWaiting() > 0) {
      platform::RegisterRecord regs;
      regs.AX = 0x0000;
      platform::Interrupt(0x16, regs);
      // AH holds the scan code and AL the character: Enter's 1C0Dh becomes (28, 13).
      keys.emplace_back(regs.AX >> 8, regs.AX & 0xFF);
    }
    return keys;
  }

  // Carries the pointer, button and placement state from event to event. GoogleTest builds a new
  // fixture for each test, so it starts fresh there; loops that need a clean state per case assign
  // a new one.
  WindowInput input_;
};

TEST_F(WindowInputTest, PixelsBecomeTheCellUnderThemClampedToTheScreen) {
  struct Case {
    int px, py;
    std::uint16_t x, y;
  };
  // A 9 x 16 pixel cell becomes 8 x 8 driver units: pixel 100,50 is in column 100 / 9 = 11 and row
  // 50 / 16 = 3, giving 88,24. Positions outside stop at the last cell, 632,192, or at 0.
  const Case cases[] = {
      {0, 0, 0, 0},        {8, 15, 0, 0},          {9, 16, 8, 8},       {100, 50, 88, 24},
      {719, 399, 632, 192}, {5000, -40, 632, 0}, {-1, 400, 0, 192},
  };
  support::ForEachCase(cases, [&](const auto& c) {
    // Without a fresh state the second case, 8,15, would still be in the cell of 0,0, post nothing
    // and fail the flush.
    input_ = WindowInput{};
    ResetHostInput();
    TranslateWindowEvent(Motion(c.px, c.py), input_);
    ASSERT_TRUE(FlushWindowInput(input_));
    const DriverState state = Poll();
    EXPECT_EQ(state.x, c.x);
    EXPECT_EQ(state.y, c.y);
  });
}

// Where the screen stands in a window of each size, and that a pointer
// position in it maps onto the cell drawn under it (cell 10,5's middle).
TEST_F(WindowInputTest, TheScreenStandsAtTheLargestWholeScaleOrSmoothBelowOne) {
  struct Case {
    int width, height;
    ScreenPlacement placed;
  };
  // In 1600 x 900 the scale is 2, leaving margins of (1600 - 1440) / 2 = 80 and (900 - 800) / 2 =
  // 50. In 640 x 480 the width limits: 640 * 400 / 720 = 355 high, (480 - 355) / 2 = 62 down. An
  // empty or negative size still yields a 1 x 1 placement.
  const Case cases[] = {
      {720, 400, {0, 0, 720, 400, false}},     {1000, 700, {140, 150, 720, 400, false}},
      {1440, 800, {0, 0, 1440, 800, false}},   {1600, 900, {80, 50, 1440, 800, false}},
      {640, 480, {0, 62, 640, 355, true}},     {1000, 300, {230, 0, 540, 300, true}},
      {360, 400, {0, 100, 360, 200, true}},    {0, -5, {0, 0, 1, 1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const ScreenPlacement p = PlaceScreenInWindow(c.width, c.height);
    EXPECT_EQ(p.x, c.placed.x);
    EXPECT_EQ(p.y, c.placed.y);
    EXPECT_EQ(p.width, c.placed.width);
    EXPECT_EQ(p.height, c.placed.height);
    EXPECT_EQ(p.smooth, c.placed.smooth);
    // The 1 x 1 placement has no room to point at a single cell, so only its numbers are checked.
    if (c.width < 100) continue;
    input_ = WindowInput{};
    ResetHostInput();
    input_.placement = p;
    TranslateWindowEvent(Motion(p.x + (9 * 9 + 4) * p.width / 720, p.y + (4 * 16 + 8) * p.height / 400), input_);
    ASSERT_TRUE(FlushWindowInput(input_));
    const DriverState state = Poll();
    EXPECT_EQ(state.x, 9 * 8);
    EXPECT_EQ(state.y, 4 * 8);
  }
}

TEST_F(WindowInputTest, MovesOfOneBatchCollapseAndTheSameCellPostsNothing) {
  for (int px : {10, 20, 30, 40, 300}) TranslateWindowEvent(Motion(px, 100), input_);
  EXPECT_TRUE(FlushWindowInput(input_));
  EXPECT_EQ(platform::PendingInputCount(), 1u) << "one move for the whole sweep";
  // The integer division comes first on purpose: 300 / 9 = 33, times 8 is 264, the cell's left
  // edge.
  EXPECT_EQ(Poll().x, 300 / 9 * 8);
  TranslateWindowEvent(Motion(301, 101), input_);  // same cell
  EXPECT_FALSE(FlushWindowInput(input_));
  EXPECT_EQ(platform::PendingInputCount(), 0u);
}

TEST_F(WindowInputTest, PressMotionAndReleaseArriveInOrder) {
  TranslateWindowEvent(Motion(50, 50), input_);
  TranslateWindowEvent(Button(true, SDL_BUTTON_LEFT, 95, 40), input_);  // cell 10, 2
  TranslateWindowEvent(Motion(200, 40), input_);
  TranslateWindowEvent(Button(false, SDL_BUTTON_LEFT, 210, 40), input_);  // cell 23, 2
  FlushWindowInput(input_);
  // A button event first posts a move to its own cell, replacing any motion still held: 50,50
  // never shows up, nor does 200,40, which would read 176. That makes four queued events, one per
  // poll.
  const DriverState expected[] = {{80, 16, 0}, {80, 16, 1}, {184, 16, 1}, {184, 16, 0}};
  for (const DriverState& e : expected) {
    const DriverState s = Poll();
    EXPECT_EQ(s.x, e.x);
    EXPECT_EQ(s.y, e.y);
    EXPECT_EQ(s.buttons, e.buttons);
  }
  EXPECT_EQ(platform::PendingInputCount(), 0u);
}

TEST_F(WindowInputTest, ButtonsPairUpAndFocusLossReleasesThem) {
  // Puts the pointer at 0,0 beforehand, so the button events below post no move of their own and
  // the poll counts hold.
  TranslateWindowEvent(Motion(0, 0), input_);
  FlushWindowInput(input_);
  Poll();
  EXPECT_FALSE(TranslateWindowEvent(Button(false, SDL_BUTTON_RIGHT, 0, 0), input_))
      << "a release without its press is not posted";
  EXPECT_EQ(platform::PendingInputCount(), 0u);
  TranslateWindowEvent(Button(true, SDL_BUTTON_RIGHT, 0, 0), input_);
  TranslateWindowEvent(Button(true, SDL_BUTTON_MIDDLE, 0, 0), input_);
  // The right press is applied here and the middle one by the next poll, which sees both bits.
  Poll();
  EXPECT_EQ(Poll().buttons, 2 | 4);
  SDL_Event focus;
  std::memset(&focus, 0, sizeof focus);
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(TranslateWindowEvent(focus, input_));
  // The two buttons are released by two separate events, hence two polls before the state is 0.
  Poll();
  EXPECT_EQ(Poll().buttons, 0);
  EXPECT_EQ(platform::PendingInputCount(), 0u);
}

TEST_F(WindowInputTest, KeysWithoutTextBecomeBiosKeys) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    bool posted;
    int scan, ch;
  };
  // Keys without a character read back 0, as does Shift+Tab. Ctrl with a letter gives its place in
  // the alphabet, so Ctrl+C is 3, but adding Alt posts nothing.
  const Case cases[] = {
      {SDLK_RETURN, 0, true, 28, 13},     {SDLK_KP_ENTER, 0, true, 28, 13}, {SDLK_BACKSPACE, 0, true, 14, 8},
      {SDLK_DELETE, 0, true, 83, 0},      {SDLK_HOME, 0, true, 71, 0},      {SDLK_END, 0, true, 79, 0},
      {SDLK_LEFT, 0, true, 75, 0},        {SDLK_RIGHT, 0, true, 77, 0},     {SDLK_UP, 0, true, 72, 0},
      {SDLK_DOWN, 0, true, 80, 0},        {SDLK_ESCAPE, 0, true, 1, 27},    {SDLK_TAB, 0, true, 15, 9},
      {SDLK_TAB, KMOD_LSHIFT, true, 15, 0}, {SDLK_F1, 0, true, 59, 0},    {SDLK_F10, 0, true, 68, 0},
      {SDLK_F11, 0, true, 133, 0},        {SDLK_F12, 0, true, 134, 0},      {SDLK_INSERT, 0, true, 82, 0},
      {SDLK_PAGEUP, 0, true, 73, 0},      {SDLK_PAGEDOWN, 0, true, 81, 0},
      {SDLK_c, KMOD_LCTRL, true, 46, 3},  {SDLK_a, KMOD_RCTRL, true, 30, 1}, {SDLK_z, KMOD_LCTRL, true, 44, 26},
      {SDLK_a, 0, false, 0, 0},           // typed text arrives as a text event
      {SDLK_PRINTSCREEN, 0, false, 0, 0},  // no key of the table
      {SDLK_c, KMOD_LCTRL | KMOD_LALT, false, 0, 0},
  };
  for (const Case& c : cases) {
    platform::ResetMachine();
    platform::SetHoldPolls(0);
    EXPECT_EQ(TranslateWindowEvent(KeyDown(c.key, c.modifiers), input_), c.posted) << SDL_GetKeyName(c.key);
    const auto keys = ReadKeys();
    if (!c.posted) {
      EXPECT_TRUE(keys.empty()) << SDL_GetKeyName(c.key);
      continue;
    }
    ASSERT_EQ(keys.size(), 1u) << SDL_GetKeyName(c.key);
    EXPECT_EQ(keys[0], std::make_pair(c.scan, c.ch)) << SDL_GetKeyName(c.key);
  }
}

TEST_F(WindowInputTest, TypedTextBecomesKeysWithUsLayoutScanCodes) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> keys;
  };
  // A shifted character keeps its key's scan code: '!' is 2, the key of '1'. The last literal is
  // split because 'a' is a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"aZ!", {{30, 'a'}, {44, 'Z'}, {2, '!'}}},
      {" 7", {{57, ' '}, {8, '7'}}},
      {"\xC3\xA9", {{0, 0x82}}},        // e acute: code page 437's 82h, entered by its code
      {"\xE2\x82\xAC", {}},             // the euro sign has no code in code page 437
      {"\xC3", {}},                     // a cut sequence
      {"\xFF" "a", {{30, 'a'}}},        // a stray byte is skipped, the rest kept
  };
  for (const Case& c : cases) {
    platform::ResetMachine();
    platform::SetHoldPolls(0);
    TranslateWindowEvent(Text(c.text), input_);
    EXPECT_EQ(ReadKeys(), c.keys) << c.text;
  }
}

}  // namespace
}  // namespace tabulon::host
