// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an editor window needs of the rest of the program. The dialogs are created after some
// editors, so the editors look them up when they use them.

#include "store/rule_data_set.h"

namespace kvn::ui {

class TCommonYesNo;
class TCMZWindow;

struct EditorContext {
  RuleDataSet& data;
  TCommonYesNo* yesNo = nullptr;
  TCMZWindow* zeroWarning = nullptr;
};

}  // namespace kvn::ui
