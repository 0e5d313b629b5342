#pragma once

#include "platform/TableView.h"

#include <functional>
#include <optional>

// The Folders panel's table: it tells its owner the row under the pointer at every move (−1 off
// the rows), through a tracking area that is always active, so hovering selects even while the
// panel is not key.
class FoldersTableView : public platform::TableView {
 public:
  std::function<void(int)> onHoverRow;
  std::optional<int> hoverArea;

  void updateTrackingAreas() override;
  void mouseMoved(const platform::Event& event) override;
};
