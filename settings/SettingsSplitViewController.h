/*
 * Owns the sidebar and detail controllers from construction on, so both accessors work before the
 * view has loaded.
 */
#pragma once

#include "platform/ViewController.h"
#include "settings/SettingsWindowArguments.h"

#include <memory>

class SettingsDetailController;
class SettingsSidebarViewController;

// The settings window's content: the fixed-width sidebar on the left, the panes on the right.
class SettingsSplitViewController : public platform::ViewController {
 public:
  static constexpr double kSidebarWidth = 214;
  static constexpr double kDetailMinWidth = 600;

  explicit SettingsSplitViewController(SettingsWindowArguments arguments);
  // Defined in the .cpp file because the two controllers are incomplete types here, and unique_ptr
  // needs the full types to delete them.
  ~SettingsSplitViewController() override;

  SettingsDetailController& detail() const { return *detail_; }
  SettingsSidebarViewController& sidebar() const { return *sidebar_; }

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  std::unique_ptr<SettingsSidebarViewController> sidebar_;
  std::unique_ptr<SettingsDetailController> detail_;
};
