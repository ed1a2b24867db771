// Typed keys worked as clicks on their on-screen keys: what the program's
// mouse driver reports poll by poll while a host works them.
#include "host/core/typed_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace tabulon::host {
namespace {

// A map with one key: '1' at a cell the test moves about; '+' has no place now.
int key_column = 10, key_row = 5;
bool Locate(std::uint8_t, std::uint8_t ch, int& column, int& row) {
  if (ch != '1') return false;
  column = key_column, row = key_row;
  return true;
}
// Named key 0 stands at (60, 15); no other index has a place.
bool LocateNamed(int index, int& column, int& row) {
  if (index != 0) return false;
  column = 60, row = 15;
  return true;
}
const KeyMap kMap{Locate, nullptr, nullptr, nullptr, LocateNamed};
const KeyMap kPlainMap{Locate, nullptr};

struct Poll {
  int column, row, buttons;
};

// One call of the driver's position-and-buttons function, as a cell.
Poll PollDriver() {
  platform::RegisterRecord regs;
  regs.AX = 3;
  platform::MouseDriver(regs);
  return {regs.CX / 8 + 1, regs.DX / 8 + 1, regs.BX};
}

// Polls until the queue is used up, keeping each state seen.
std::vector<Poll> Drain() {
  std::vector<Poll> seen;
  while (platform::PendingInputCount() > 0) seen.push_back(PollDriver());
  seen.push_back(PollDriver());
  return seen;
}

bool Saw(const std::vector<Poll>& polls, Poll wanted) {
  for (const Poll& p : polls)
    if (p.column == wanted.column && p.row == wanted.row && p.buttons == wanted.buttons) return true;
  return false;
}

class TypedKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    platform::SetHoldPolls(1);
    key_column = 10, key_row = 5;
    platform::PostPointerAt(30, 12);  // the person's pointer
    Drain();
  }
  TypedKeys keys;
};

TEST_F(TypedKeysTest, AKeyIsAClickOnItsCentreAndThePointerGoesBack) {
  TypeKey(keys, 2, '1');
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_EQ(platform::PendingInputCount(), 3u) << "move, press, release";
  const std::vector<Poll> click = Drain();
  EXPECT_TRUE(Saw(click, {10, 5, 1})) << "pressed on the key";
  EXPECT_EQ(click.back().buttons, 0) << "and released there";
  EXPECT_EQ(click.back().column, 10);
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap)) << "the move back";
  const std::vector<Poll> back = Drain();
  EXPECT_EQ(back.back().column, 30);
  EXPECT_EQ(back.back().row, 12);
  EXPECT_FALSE(WorkTypedKeys(keys, &kMap));
  EXPECT_FALSE(KeysWaiting(keys));
}

// Each key is found when its turn comes: the key moved after the first.
TEST_F(TypedKeysTest, KeysWithoutAMeaningAreDroppedAndEachKeyIsFoundWhenItsTurnComes) {
  TypeKey(keys, 13, '+');
  TypeKey(keys, 2, '1');
  TypeKey(keys, 30, 'a');
  TypeKey(keys, 2, '1');
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_TRUE(Saw(Drain(), {10, 5, 1}));
  key_column = 40, key_row = 20;
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_TRUE(Saw(Drain(), {40, 20, 1}));
  // The person moved meanwhile: the pointer goes back there.
  platform::PostPointerAt(3, 4);
  NotePersonPointer(keys, 3, 4);
  Drain();
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_EQ(Drain().back().column, 3);
  EXPECT_FALSE(WorkTypedKeys(keys, &kMap));
  TypeKey(keys, 30, 'a');
  EXPECT_FALSE(WorkTypedKeys(keys, &kMap)) << "nothing to click, nothing to put back";
  EXPECT_EQ(platform::PendingInputCount(), 0u);
}

// A named key (a button beside the screen) waits in line with typed keys
// and is clicked where the map places it; one without a place is dropped.
TEST_F(TypedKeysTest, NamedKeysAreWorkedInLineWithTypedKeys) {
  TypeKey(keys, 2, '1');
  TypeNamedKey(keys, 3);
  TypeNamedKey(keys, 0);
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_TRUE(Saw(Drain(), {10, 5, 1}));
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_TRUE(Saw(Drain(), {60, 15, 1}));
  ASSERT_TRUE(WorkTypedKeys(keys, &kMap));
  EXPECT_EQ(Drain().back().column, 30) << "back home";
  TypeNamedKey(keys, 0);
  EXPECT_FALSE(WorkTypedKeys(keys, &kPlainMap)) << "a map without named keys clicks none";
}

TEST_F(TypedKeysTest, StruckKeysBeyondTheLimitAreDropped) {
  for (std::size_t i = 0; i < kMaxWaitingKeys + 10; ++i) TypeKey(keys, 2, '1');
  EXPECT_EQ(WaitingKeys(keys), kMaxWaitingKeys);
}

// A map that takes every key and notes the characters in the order asked.
std::string located;
bool LocateAny(std::uint8_t, std::uint8_t ch, int& column, int& row) {
  located += static_cast<char>(ch);
  column = 10, row = 5;
  return true;
}
const KeyMap kNotingMap{LocateAny, nullptr};

// Works every waiting key, as the pump does: each click once the queue is empty.
std::string WorkAll(TypedKeys& keys) {
  located.clear();
  while (WorkTypedKeys(keys, &kNotingMap)) Drain();
  return located;
}

// Keys struck far faster than they are worked (a paste a terminal does not
// bracket) are typed whole and in order, however many come meanwhile.
TEST_F(TypedKeysTest, StruckKeysArrivingWhileKeysAreWorkedAreTypedWhole) {
  std::string struck;
  for (int i = 0; i < 5001; ++i) struck += i % 2 ? '+' : '1';
  located.clear();
  for (std::size_t i = 0; i < struck.size(); ++i) {
    TypeKey(keys, 0, static_cast<std::uint8_t>(struck[i]));
    if (i % 4096 == 4095 && WorkTypedKeys(keys, &kNotingMap)) Drain();  // one worked for each read
  }
  const std::string typed = located;
  EXPECT_EQ(typed + WorkAll(keys), struck);
}

// A paste longer than the waiting keys is typed whole, in its place among
// the keys struck before and after it.
TEST_F(TypedKeysTest, APasteIsTypedWholeAndInOrderWhateverItsLength) {
  std::string sum;
  for (int i = 0; i < 2500; ++i) sum += "1+";
  sum += "=";
  TypeKey(keys, 30, 'a');
  ASSERT_EQ(TypePaste(keys, sum), PasteOutcome::kHeld);
  TypeKey(keys, 48, 'b');
  ASSERT_EQ(TypePaste(keys, "7"), PasteOutcome::kHeld);
  EXPECT_EQ(WorkAll(keys), "a" + sum + "b7");
  EXPECT_TRUE(keys.pasted.empty()) << "the typed text is let go";
}

TEST_F(TypedKeysTest, APastesNewlinesAreEnterAndItsOtherControlCharactersNothing) {
  const struct {
    const char* pasted;
    const char* typed;
  } cases[] = {
      {"2+3\n*4\n", "2+3\r*4\r"},
      {"1\r\n2\r3\n\r4", "1\r2\r3\r\r4"},
      {"\t5\x1b\x03" "6\x7f", "56"},
      {"\xc3\xa9\xe2\x82\xac", "\x82"},  // e-acute has a code page 437 code, the euro sign none
  };
  for (const auto& c : cases) {
    ASSERT_EQ(TypePaste(keys, c.pasted), PasteOutcome::kHeld);
    EXPECT_EQ(WorkAll(keys), c.typed) << c.pasted;
  }
}

TEST_F(TypedKeysTest, APasteTooLargeIsRefusedWhole) {
  const std::string most(kMaxPasteBytes, '1');
  EXPECT_EQ(TypePaste(keys, most + "2"), PasteOutcome::kTooLarge);
  EXPECT_FALSE(KeysWaiting(keys));
  for (std::size_t held = 0; held < kMaxHeldPasteBytes; held += most.size())
    ASSERT_EQ(TypePaste(keys, most), PasteOutcome::kHeld);
  EXPECT_EQ(TypePaste(keys, "2"), PasteOutcome::kTooMuchHeld);
  EXPECT_EQ(keys.pasted.size(), kMaxHeldPasteBytes);
}

}  // namespace
}  // namespace tabulon::host
