// The driver's pointer: every operation that hides it shows it again before
// it returns, so the program never ends up with a pointer the user cannot see.
// And the scripted host these tests drive it with: it stops a call that never
// returns, takes input again afterwards, and acts only once the program has
// settled.
#include "tests/toolkit/toolkit_fixture.h"

namespace tabulon::testing {
namespace {

using PointerTest = ToolkitTest;

TEST_F(PointerTest, EveryOperationThatHidesThePointerShowsItAgain) {
  CreateWindow(10, 5, 30, 10, 1, "W");
  CreatePushButton(12, 7, 0, "7");
  CreateCheckBox(12, 12, 0, "box");
  SetCheckBoxHint(1, "hint");
  CreatePopupMenu();
  AddMenuItem(1, "one");
  CreateInfoBox();
  AddInfoLine(1, "line");
  const struct {
    const char* what;
    std::function<void()> run;
  } operations[] = {
      {"a drag", [] { PressAt(15, 5); MoveTo(20, 6); Release(); DragWindow(); }},
      {"the hover highlight", [] { PointerAt(18, 9); HighlightButtonUnderMouse(); }},
      {"a click on a key", [] { PressAt(18, 9); Release(); ClickPushButton(); }},
      {"a click on a check box", [] { PressAt(18, 13); Release(); ClickCheckBox(); }},
      {"a tip", [] {
         PointerAt(18, 13);
         ThenInOverlay([] { MoveTo(70, 24); });
         WatchHoverTips();
       }},
      {"a menu", [] {
         PointerAt(50, 5);
         ThenInOverlay([] { MoveTo(53, 7); });
         Then([] { Press(); Release(); });
         RunPopupMenu(1);
       }},
      {"an information box", [] {
         PointerAt(50, 5);
         ThenInOverlay([] { Press(); });
         Then([] { Release(); });
         ShowInfoBox(1);
       }},
  };
  for (const auto& operation : operations) {
    operation.run();
    EXPECT_TRUE(platform::PointerVisible()) << operation.what;
  }
  EXPECT_EQ(Window(1).x, 15) << "the drag ran";
  EXPECT_EQ(ButtonChoice(), 1);
  EXPECT_EQ(CheckState(1), 1);
  EXPECT_EQ(MenuChoice(1), 1);
}

// The host's script: a step waiting for an overlay that never shows stops
// the blocked call, so a lost pointer fails the test above instead of
// hanging it; and the host takes input again for the test's next call.
TEST_F(PointerTest, AStepThatNeverGetsReadyStopsTheBlockedCallAndTheHostGoesOn) {
  CreateInfoBox();
  AddInfoLine(1, "line");
  MouseHide();  // the box shows the pointer once: still hidden, never "in the overlay"
  ThenInOverlay([] { Press(); });
  EXPECT_TRUE(StoppedByHost([] { ShowInfoBox(1); }));
  EXPECT_EQ(Script().steps.size(), 1u);
  Script().steps.clear();
  MouseShow();
  ThenInOverlay([] { Press(); });
  Then([] { Release(); });
  EXPECT_FALSE(StoppedByHost([] { ShowInfoBox(1); }));
}

// The host acts only once the program has settled after the step was
// given: a click given for an information box lands in its wait for a
// press, not in the wait for the release before it, however long the
// program had polled idle before the box opened.
TEST_F(PointerTest, AClickStepForABoxWaitsUntilTheBoxHasSettled) {
  CreateCheckBox(12, 11, 0, "box");
  SetCheckBoxHint(1, "hint");
  CreateInfoBox();
  AddInfoLine(1, "line");
  PointerAt(14, 11);
  ThenInOverlay([] { MoveTo(70, 24); });
  WatchHoverTips();  // the sweep polls on after its tip, with no step left
  PointerAt(40, 5);
  ThenInOverlay([] {
    Press();
    Release();
  });
  EXPECT_FALSE(StoppedByHost([] { ShowInfoBox(1); }));
}

}  // namespace
}  // namespace tabulon::testing
