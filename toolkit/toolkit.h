// The text-mode widget toolkit: everything a program built on it includes.
#pragma once

#include "toolkit/check_box.h"
#include "toolkit/colors.h"
#include "toolkit/dispatch.h"
#include "toolkit/gauge.h"
#include "toolkit/hover_tips.h"
#include "toolkit/info_box.h"
#include "toolkit/input_line.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/paged_list.h"
#include "toolkit/popup_menu.h"
#include "toolkit/push_button.h"
#include "toolkit/radio_button.h"
#include "toolkit/registry.h"
#include "toolkit/startup.h"
#include "toolkit/window.h"
