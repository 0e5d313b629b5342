#pragma once

#include "app/FloatingListPanelController.h"

#include <memory>
#include <string>

class AppsPanelRowCell;

// What the Apps and Folders panels add to the floating list panel: a table of 24 pt rows drawn by
// the Apps row cell, as many as the screen allows, 40 at most. The panels give the rows, the keys
// and what a row does. Main thread only.
class LauncherPanelController : public FloatingListPanelController {
 public:
  // The texts that tell the two panels apart.
  struct Chrome {
    std::string placeholder;
    std::string settingsDescription;  // the settings symbol's accessibility description
    std::string settingsToolTip;
    std::string footer;
    std::string emptyText;  // the empty label's text until the first rows are made
    // The settings button acts on the click that also makes the panel key.
    bool settingsActsOnFirstClick = false;
  };

  // `table` is the panel's own kind of table, a plain one when none is given.
  explicit LauncherPanelController(Chrome chrome, std::unique_ptr<platform::TableView> table = nullptr);

  int maxVisibleRows = 40;
  int effectiveMaxRows = 10;

  // Placement and size.
  void position(platform::View* anchor);
  platform::Size panelSize();
  void setTableHeight(double height);
  int rowsFitting(double budget) const;

  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;

 protected:
  virtual void fillCell(AppsPanelRowCell& cell, int row) = 0;

 private:
  double rowsHeight(int count) const;
};
