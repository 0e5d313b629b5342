#pragma once

#include "platform/TableView.h"

// A row view that always counts as emphasized, so the selection is drawn in the accent style
// even while the program is not active.
class AppsPanelEmphasizedRowView : public platform::TableRowView {
 public:
  bool isEmphasized() const override { return true; }
};
