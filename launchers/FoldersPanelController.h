#pragma once

#include "launchers/LauncherPanelController.h"

// The Folders panel as far as it is built: the shared launcher panel with the Folders texts
// and no rows yet; it opens under its anchor, closes on Escape or an outside click.
class FoldersPanelController : public LauncherPanelController {
 public:
  FoldersPanelController();
  // Callers close a shown panel first.
  void open(platform::View* anchor, std::optional<platform::Rect> anchorRect = std::nullopt);
  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) override;

 protected:
  int rowCount() const override { return 0; }
  void fillCell(AppsPanelRowCell&, int) override {}
  void controlTextDidChange() override {}
  void rowDoubleClicked() override {}
};
