#pragma once

#include "platform/TableView.h"

// A quick search row's background: the selection always draws in the accent style, although
// the search field keeps the keyboard focus.
class QuickSearchEmphasizedRowView : public platform::TableRowView {
 public:
  bool isEmphasized() const override { return true; }
};
