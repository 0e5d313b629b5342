#pragma once

#include "platform/TableView.h"

// A clipboard row's background: a selected row always draws in the emphasized style, even
// while the program is not active.
class ClipboardEmphasizedRowView : public platform::TableRowView {
 public:
  bool isEmphasized() const override { return true; }
};
