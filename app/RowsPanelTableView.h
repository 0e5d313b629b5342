#pragma once

#include "platform/TableView.h"

#include <functional>

// The rows panel's table: it reports the row under the pointer as the pointer moves, and when
// the pointer leaves, through one tracking area over its visible part that is active always.
class RowsPanelTableView : public platform::TableView {
 public:
  RowsPanelTableView() { updateTrackingAreas(); }

  std::function<void(int row)> onHoverRow;
  std::function<void()> onHoverExit;

  void updateTrackingAreas() override;
  void mouseMoved(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;

 private:
  int hoverArea_ = 0;
};
