/*
 * Gathers the data and callbacks that the settings window takes from its creator, so they can be
 * moved through the controllers as one value.
 */
#pragma once

#include "app/PreferencesTab.h"
#include "launchers/AppFolder.h"
#include "mail/model/SettingsAccountRow.h"
#include "mail/windows/compose/ComposeAccount.h"
#include "notes/NotePick.h"
#include "usage/DodiRerPreview.h"
#include "usage/UsageProviderDescriptor.h"

#include <functional>
#include <string>
#include <vector>

class AppFolderStore;
// Named here just as a callback's return type; code that assigns or calls hubPlacement needs the
// full definition.
struct HubPlacementStatus;

namespace mail {
class GmailNotifier;
}

// What the settings window is built with; every callback is optional. The window keeps
// `initialTab`; the pane controller stores the rest.
struct SettingsWindowArguments {
  // Neither this pointer nor the next owns its object, so both objects must outlive their use by
  // the window.
  mail::GmailNotifier* notifier = nullptr;
  AppFolderStore* folderStore = nullptr;
  PreferencesTab initialTab = PreferencesTab::general;
  std::vector<mail::ComposeAccount> sendAccounts;
  std::function<std::vector<usage::UsageProviderDescriptor>()> usageProviders;
  std::function<usage::DodiRerPreview()> dodiRerPreview;
  // Hands the notes to a callback instead of returning them, so they may arrive after the call has
  // ended.
  std::function<void(std::function<void(std::vector<NotePick>)>)> notesProvider;
  std::function<std::vector<mail::SettingsAccountRow>()> accountsProvider;
  std::function<void(const std::string&)> removeAccount;
  std::function<void(const std::string&)> reconnectAccount;
  std::function<void()> addAccount;
  std::function<HubPlacementStatus()> hubPlacement;
  std::function<bool()> updaterAutoCheck;
  std::function<void(bool)> setUpdaterAutoCheck;
  std::function<void()> checkForUpdatesNow;
  std::function<void()> onShowWelcome;
};
