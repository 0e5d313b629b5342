#pragma once

#include "platform/TableView.h"

// A table whose cells hold buttons of their own (check boxes, row buttons): a click on an
// enabled button goes to the button; every other click is the table's, as usual.
class ControlCellTableView : public platform::TableView {
 public:
  platform::View* hitTest(platform::Point pointInSuperview) override;
};
