#pragma once

#include "app/ManagedWindowController.h"
#include "app/PreferencesTab.h"
#include "settings/SettingsWindowArguments.h"

#include <memory>
#include <string>

class SettingsSplitViewController;

// The settings window. It knows no feature controller: everything live reaches it through
// the callbacks it is built with.
class SettingsWindowController : public ManagedWindowController {
 public:
  using Arguments = SettingsWindowArguments;

  static constexpr const char* kTitle = "Quorvel Settings";
  static constexpr const char* kFrameAutosaveName = "TarnfoldSettingsWindow";
  static constexpr double kWidth = 840;
  static constexpr double kHeight = 560;
  static constexpr double kMinContentWidth = 814;
  static constexpr double kMinContentHeight = 440;

  explicit SettingsWindowController(Arguments arguments);
  ~SettingsWindowController() override;

  // Brings the tab's pane forward; the one way to do it from outside.
  void select(PreferencesTab tab);
  // The tab whose pane is shown.
  PreferencesTab selectedTab() const;
  SettingsSplitViewController& split() const { return *split_; }
  // What the window was built with, as the pane controller keeps it.
  const Arguments& arguments() const;

  void showWindow() override;
  // Puts the keyboard in the sidebar, so the arrow keys move through the panes.
  void focusInitialField() override;
  void windowWillClose(platform::Window& window) override;
  // Moves and resizes made while the window was key are kept when it loses the keyboard.
  void windowDidResignKey(platform::Window& window) override;

  // The defaults key the frame is saved under.
  static std::string frameDefaultsKey();

 private:
  void restoreSavedFrame();
  void saveFrame() const;

  std::unique_ptr<SettingsSplitViewController> split_;
};
