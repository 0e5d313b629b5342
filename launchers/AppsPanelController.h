#pragma once

#include "launchers/AppsPanelRows.h"
#include "launchers/LauncherPanelController.h"
#include "platform/SearchField.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The Apps panel: the app folders and installed applications of one snapshot, filtered by the
// search field, with folders opened in place behind a Back row. Return or a double click opens
// the selected row, ⌘1–9 pick a row, Escape clears the search, then leaves the folder, then
// closes. Opening an application closes the panel without giving the focus back. Main thread only.
class AppsPanelController : public LauncherPanelController {
 public:
  AppsPanelController();

  std::function<AppsPanelSnapshot()> snapshotProvider;
  // Fills the context menu of an application row: (menu, bundle identifier, application path).
  std::function<void(platform::Menu&, const std::string&, const std::string&)> appContextMenu;

  std::optional<AppsPanelSnapshot> snapshot;
  std::optional<platform::Uuid> currentFolder;
  std::vector<AppsDisplayRow> displayRows;

  // Callers close a shown panel first.
  void open(platform::View* anchor, std::optional<platform::Uuid> folder = std::nullopt,
            std::optional<platform::Rect> anchorRect = std::nullopt);
  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) override;
  void handleEscape();
  // The search field's command handler: the moves, Return and Escape as their keys; the four
  // are handled, nothing else is.
  bool doCommand(platform::SearchFieldCommand command);
  void rebuildRows();
  int initialSelection() const;
  void activate(int row);

  // The table's context menu.
  void menuNeedsUpdate(platform::Menu& menu) override;

 protected:
  int rowCount() const override { return static_cast<int>(displayRows.size()); }
  void fillCell(AppsPanelRowCell& cell, int row) override;
  void controlTextDidChange() override;
  void rowDoubleClicked() override;

 private:
  // The rows changed: rebuild, select the first useful row and follow the anchor.
  void refreshAfterChange();
  void activateSelected();
  void moveDown();
  void moveUp();
  std::optional<platform::Icon> backIcon();
  std::optional<platform::Icon> backIcon_;
};
