#pragma once

#include "mail/SendAccount.h"
#include "mail/SettingsAccountRow.h"
#include "settings/PreferencesTab.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RowsPanelController;
class WindowCoordinator;

namespace platform {
class Popover;
class StatusButton;
class StatusItem;
}  // namespace platform

namespace mail {

class GmailNotifier;

// The mail feature as the application shell drives it.
// Placeholder: its status item (autosave slot "Tarnfold.gmail"), an empty popover and an
// empty command panel; accounts, polling and windows come with the mail feature.
class GmailController {
 public:
  GmailController(GmailNotifier& notifier, WindowCoordinator& windowCoordinator);
  ~GmailController();
  GmailController(const GmailController&) = delete;
  GmailController& operator=(const GmailController&) = delete;

  std::function<void(PreferencesTab)> onOpenSettings;

  void tearDown();
  // Draws the icon again; while `testUnreadCount` is set the icon shows that count.
  void updateIcon();
  void openPopover(platform::StatusButton* from);

  std::vector<SendAccount> composeAccountSnapshot() const;
  std::vector<SettingsAccountRow> settingsAccountSnapshot() const;
  void signOut(const std::string& sub);
  void reconnectAccount(const std::string& id);
  void addAccount();

  // A count a tester asked the icon to show in place of the real unread total; none: the real one.
  std::optional<int> testUnreadCount;

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  RowsPanelController& commandPanel() const { return *commandPanel_; }

 private:
  std::unique_ptr<platform::StatusItem> statusItem_;
  std::unique_ptr<platform::Popover> popover_;
  std::unique_ptr<RowsPanelController> commandPanel_;
};

}  // namespace mail
