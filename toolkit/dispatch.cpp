/*
 * Runs the click handlers one after another; no result is checked here, so a release that one
 * handler has used is still offered to the rest.
 */
#include "toolkit/dispatch.h"

#include "toolkit/check_box.h"
#include "toolkit/gauge.h"
#include "toolkit/input_line.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/paged_list.h"
#include "toolkit/push_button.h"
#include "toolkit/radio_button.h"
#include "toolkit/window.h"

namespace tabulon {

void DispatchClick() {
  DragWindow();
  EditInputLine();
  ClickRadioButton();
  ClickCheckBox();
  ClickLabel();
  ClickPushButton();
  ClickGauge();
  ClickListBox();
  ClickPagedList();
  EditInputLine();
}

}  // namespace tabulon
