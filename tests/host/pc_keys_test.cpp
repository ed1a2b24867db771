// The one key table: the same key gives the program the same (scan code,
// character) pair whichever host reported it, and the script's key names
// stay what they were.
#include "host/core/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/terminal/terminal_input.h"
#include "host/window/window_input.h"

namespace tabulon::host {
namespace {

// The key the terminal decodes from its bytes.
PcKey FromTerminal(const std::string& bytes) {
  TerminalInputState state;
  TerminalEvent event;
  DecodeTerminalInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), state, event);
  EXPECT_EQ(event.kind, TerminalEvent::Kind::kKey) << bytes;
  return {event.scan, event.ch};
}

PcKey FromWindow(SDL_Keycode key, std::uint16_t modifiers = 0) {
  PcKey pc;
  EXPECT_TRUE(KeyFromSdlKey(key, modifiers, pc.scan, pc.ch)) << key;
  return pc;
}

PcKey FromScript(const std::string& name) {
  PcKey pc;
  EXPECT_TRUE(KeyFromName(name, pc.scan, pc.ch)) << name;
  return pc;
}

void ExpectKey(PcKey key, int scan, int ch, const std::string& what) {
  EXPECT_EQ(key.scan, scan) << what;
  EXPECT_EQ(key.ch, ch) << what;
}

TEST(PcKeys, EveryHostGivesTheSameKey) {
  const struct {
    const char* terminal;
    SDL_Keycode window;
    std::uint16_t modifiers;
    const char* script;  // nullptr: the script has no name for it
    int scan, ch;
  } cases[] = {
      {"\r", SDLK_RETURN, 0, "Enter", 28, 13},      {"\x7f", SDLK_BACKSPACE, 0, "backspace", 14, 8},
      {"\t", SDLK_TAB, 0, "Tab", 15, 9},            {"\x1b[Z", SDLK_TAB, KMOD_SHIFT, nullptr, 15, 0},
      {"\x1b[3~", SDLK_DELETE, 0, "Delete", 83, 0}, {"\x1b[H", SDLK_HOME, 0, "HOME", 71, 0},
      {"\x1bOA", SDLK_UP, 0, "Up", 72, 0},          {"\x1b[21~", SDLK_F10, 0, "F10", 68, 0},
      {"\x03", SDLK_c, KMOD_CTRL, nullptr, 46, 3},  {"\x1a", SDLK_z, KMOD_CTRL, nullptr, 44, 26},
  };
  for (const auto& c : cases) {
    ExpectKey(FromTerminal(c.terminal), c.scan, c.ch, c.terminal);
    ExpectKey(FromWindow(c.window, c.modifiers), c.scan, c.ch, std::to_string(c.window));
    if (c.script) ExpectKey(FromScript(c.script), c.scan, c.ch, c.script);
  }
}

// Ctrl with the key of the character 40h above, but for the four keys that
// send a control character of their own.
TEST(PcKeys, ControlCharactersAreCtrlWithTheirKey) {
  const struct {
    unsigned char c;
    int scan;
  } cases[] = {{0x00, 3},  {0x01, 30}, {0x08, 14}, {0x09, 15}, {0x0A, 36}, {0x0D, 28},
               {0x1A, 44}, {0x1B, 1},  {0x1C, 43}, {0x1D, 27}, {0x1E, 7},  {0x1F, 12}};
  for (const auto& c : cases) ExpectKey(KeyFromControl(c.c), c.scan, c.c, std::to_string(c.c));
}

TEST(PcKeys, KeysOfTheInteractiveHostsOnlyAreNoScriptNames) {
  for (const char* name : {"F11", "F12", "Insert", "PageUp", "PageDown", "ShiftTab", "", "Enterx"}) {
    std::uint8_t scan = 0, ch = 0;
    EXPECT_FALSE(KeyFromName(name, scan, ch)) << name;
  }
  ExpectKey(FromTerminal("\x1b[24~"), 134, 0, "F12");
  ExpectKey(FromTerminal("\x1b[6~"), 81, 0, "PageDown");
}

TEST(PcKeys, KeypadLabelsAndCodePageCharacters) {
  const struct {
    char label;
    int scan;
  } keypad[] = {{'\r', 28}, {'*', 55}, {'/', 53}, {'0', 82}, {'5', 76}, {'9', 73}};
  for (const auto& k : keypad) {
    PcKey key;
    ASSERT_TRUE(KeypadKey(k.label, key)) << k.label;
    ExpectKey(key, k.scan, k.label, std::string(1, k.label));
  }
  PcKey none;
  EXPECT_FALSE(KeypadKey(',', none));
  std::uint8_t scan = 1, ch = 0;
  ASSERT_TRUE(KeyFromCodePoint(U'é', scan, ch));
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(ch, 0x82);
  EXPECT_FALSE(KeyFromCodePoint(U'\u20AC', scan, ch));  // no euro sign in code page 437
  EXPECT_FALSE(KeyFromCodePoint(0x7F, scan, ch));
}

}  // namespace
}  // namespace tabulon::host
