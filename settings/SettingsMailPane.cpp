// The Mail pane: the account list and the mail options.
#include <algorithm>

#include "app/AppSettings.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/model/MailProviderKind.h"
#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/DatePicker.h"
#include "platform/Defaults.h"
#include "platform/ImageView.h"
#include "platform/PopUpButton.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "settings/FeaturePaneLogic.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"

namespace {

constexpr const char* kAccountsCaption =
    "Every connected mailbox.  Untick Show In Menu Bar to keep an account signed in but hidden from the mail dropdown "
    "and unread count.  Remove signs it out on this Mac and deletes its saved credentials.  Your mail on the server "
    "is untouched, and you can add it back anytime.";
constexpr const char* kReadingCaption =
    "Shows every message's images right away instead of a Load Images button.  Images can hide tracking pixels that "
    "tell a sender you opened their mail, so leave this off if you'd rather they didn't know.";
constexpr const char* kQuietCaption =
    "Mutes new-mail banners and sound during this window.  The unread count still updates, so you'll see what came "
    "in when you're back.  Needs Show Notifications on.";
constexpr const char* kUndoCaption =
    "While a message is held, a banner under the Mail icon counts down with an Undo button.  It works whether or not "
    "notifications are on.";

std::unique_ptr<platform::TextField> line(const std::string& text, double size, platform::FontWeight weight,
                                          platform::DynamicColor color, platform::LineBreakMode mode) {
  auto label = platform::TextField::label(text);
  label->setFont(platform::Font{size, weight});
  label->setTextColor(color);
  label->setLineBreakMode(mode);
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

}  // namespace

std::string SettingsDetailController::accountsSignature(const std::vector<mail::SettingsAccountRow>& rows) {
  std::string signature;
  for (const auto& row : rows) {
    if (!signature.empty()) signature += "|";
    signature += row.id + "#" + row.email + (row.needsReauth ? "!" : "");
  }
  return signature;
}

std::unique_ptr<platform::DatePicker> SettingsDetailController::timePicker(int minutes,
                                                                           std::function<void(int)> action) {
  auto picker = std::make_unique<platform::DatePicker>();
  picker->setElements(platform::DatePicker::Elements::hourMinute);
  // Today at that time on the clock, not midnight plus elapsed time: a day the clocks change
  // on is an hour shorter or longer.
  const platform::Date now = platform::Clock::now();
  picker->setDateValue(platform::Calendar::current().settingTime(now, minutes / 60, minutes % 60).value_or(now));
  picker->setFrameSize(picker->intrinsicContentSize());
  bindTimePicker(*picker, std::move(action));
  return picker;
}

std::unique_ptr<platform::View> SettingsDetailController::gmailPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();
  const auto writeThenChange = [weak](const char* key) {
    return [weak, key](bool on) {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set(key, on);
      if (self->settings_.onChange) self->settings_.onChange();
    };
  };

  auto list = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  list->setAlignment(platform::StackAlignment::fill);
  list->setSpacing(8);
  accountsListStack_ = list.get();
  std::vector<std::unique_ptr<platform::View>> accounts;
  accounts.push_back(std::move(list));
  addSection(*stack, "Accounts", std::move(accounts), kAccountsCaption);
  rebuildAccountsList();

  const std::vector<int> loadLimits = {25, 50, 100, 200};
  const auto loadFound = std::find(loadLimits.begin(), loadLimits.end(), settings_.mailLoadLimit());
  std::vector<std::unique_ptr<platform::View>> inbox;
  inbox.push_back(cardRow("Show Read Mail Too:",
                          makeSwitch(settings_.flag("settings.showAllMail"), writeThenChange("settings.showAllMail"))));
  inbox.push_back(cardRow("Messages To Load Per Account:",
                          popup({"25", "50", "100", "200"},
                                loadFound == loadLimits.end() ? 2 : static_cast<int>(loadFound - loadLimits.begin()),
                                [weak, loadLimits](int index) {
                                  auto* self = weak.get();
                                  if (!self || index < 0 || index >= static_cast<int>(loadLimits.size())) return;
                                  self->settings_.store().set(
                                      "settings.mailLoadLimit",
                                      static_cast<std::int64_t>(loadLimits[static_cast<std::size_t>(index)]));
                                  if (self->settings_.onChange) self->settings_.onChange();
                                })));
  addSection(*stack, "Inbox", std::move(inbox));

  std::vector<std::unique_ptr<platform::View>> reading;
  reading.push_back(
      cardRow("Always Load Images:", makeSwitch(settings_.flag("settings.gmailAutoLoadRemoteImages"), [weak](bool on) {
                if (auto* self = weak.get()) self->settings_.store().set("settings.gmailAutoLoadRemoteImages", on);
              })));
  addSection(*stack, "Reading", std::move(reading), kReadingCaption);

  const auto& sendAccounts = arguments_.sendAccounts;
  if (sendAccounts.size() >= 2) {
    std::vector<std::string> titles = {"Automatic (First Account)"};
    int selected = 0;
    const auto stored = settings_.defaultSendAccountId();
    for (std::size_t i = 0; i < sendAccounts.size(); ++i) {
      titles.push_back(sendAccounts[i].label);
      if (selected == 0 && stored && *stored == sendAccounts[i].id) selected = static_cast<int>(i) + 1;
    }
    std::vector<std::string> ids;
    for (const auto& account : sendAccounts) ids.push_back(account.id);
    std::vector<std::unique_ptr<platform::View>> sending;
    sending.push_back(cardRow("Default Account For New Mail:", popup(titles, selected, [weak, ids](int index) {
                                auto* self = weak.get();
                                if (!self || index < 0 || index > static_cast<int>(ids.size())) return;
                                self->settings_.setDefaultSendAccountId(
                                    index == 0 ? std::nullopt
                                               : std::optional(ids[static_cast<std::size_t>(index - 1)]));
                              })));
    addSection(*stack, "Sending", std::move(sending),
               "New mail starts here; replies always send from the account that received the message.");
  }

  std::vector<std::unique_ptr<platform::View>> icon;
  icon.push_back(cardRow(iconRow("gmail")));
  icon.push_back(cardRow("Hide Unread Count:",
                         makeSwitch(settings_.flag("settings.hideCounter"), writeThenChange("settings.hideCounter"))));
  icon.push_back(cardRow("Use Monochrome Icon:", makeSwitch(settings_.flag("settings.monochromeIcon"),
                                                            writeThenChange("settings.monochromeIcon"))));
  addSection(*stack, "Menu Bar Icon", std::move(icon));

  const std::int64_t poll = settings_.pollMinutes();
  std::vector<std::unique_ptr<platform::View>> checking;
  checking.push_back(cardRow("Check Every:", popup({"1 Minute", "5 Minutes", "15 Minutes"},
                                                   poll == 5    ? 1
                                                   : poll == 15 ? 2
                                                                : 0,
                                                   [weak](int index) {
                                                     auto* self = weak.get();
                                                     if (!self || index < 0) return;
                                                     constexpr std::int64_t kMinutes[] = {1, 5, 15};
                                                     self->settings_.store().set("settings.pollMinutes",
                                                                                 kMinutes[std::min(index, 2)]);
                                                     if (self->settings_.onChange) self->settings_.onChange();
                                                   })));
  addSection(*stack, "Checking", std::move(checking));

  // Notifications live in the notifier; the pane sets it and stores each key itself.
  mail::GmailNotifier* notifier = arguments_.notifier;
  platform::Defaults& store = settings_.store();
  const bool notificationsOn =
      notifier ? notifier->enabled() : store.boolean("gmail.notifications.enabled").value_or(true);
  const bool soundOn = notifier ? notifier->soundEnabled : store.boolean("gmail.notifications.sound").value_or(true);
  const bool quietOn =
      notifier ? notifier->quietHoursEnabled : store.boolean("gmail.notifications.quietHours.enabled").value_or(false);
  const int quietStart = notifier
                             ? notifier->quietStartMinutes
                             : static_cast<int>(store.integer("gmail.notifications.quietHours.start").value_or(1320));
  const int quietEnd = notifier ? notifier->quietEndMinutes
                                : static_cast<int>(store.integer("gmail.notifications.quietHours.end").value_or(420));

  auto enablers = std::make_shared<std::vector<std::function<void(bool)>>>();  // sound, quiet, from, to
  auto state = std::make_shared<std::pair<bool, bool>>(notificationsOn, quietOn);
  const auto applyRules = [enablers, state] {
    if (enablers->size() < 4) return;
    (*enablers)[0](state->first);
    (*enablers)[1](state->first);
    (*enablers)[2](state->first && state->second);
    (*enablers)[3](state->first && state->second);
  };

  auto [soundRow, setSoundEnabled] = dependentRow("Play A Sound:", makeSwitch(soundOn, [weak](bool on) {
                                                    auto* self = weak.get();
                                                    if (!self) return;
                                                    if (self->arguments_.notifier)
                                                      self->arguments_.notifier->soundEnabled = on;
                                                    self->settings_.store().set("gmail.notifications.sound", on);
                                                  }));
  auto notifySwitch = makeSwitch(notificationsOn, [weak, state, applyRules](bool on) {
    auto* self = weak.get();
    if (!self) return;
    if (self->arguments_.notifier) {
      self->arguments_.notifier->setEnabled(on);
    } else {
      self->settings_.store().set("gmail.notifications.enabled", on);
    }
    state->first = on;
    applyRules();
  });
  std::vector<std::unique_ptr<platform::View>> notifications;
  notifications.push_back(cardRow("Show Notifications:", std::move(notifySwitch)));
  notifications.push_back(std::move(soundRow));
  addSection(*stack, "Notifications", std::move(notifications));

  auto [quietRow, setQuietEnabled] =
      dependentRow("Silence During Quiet Hours:", makeSwitch(quietOn, [weak, state, applyRules](bool on) {
                     auto* self = weak.get();
                     if (!self) return;
                     if (self->arguments_.notifier) self->arguments_.notifier->quietHoursEnabled = on;
                     self->settings_.store().set("gmail.notifications.quietHours.enabled", on);
                     state->second = on;
                     applyRules();
                   }));
  const auto timeRow = [&](const char* title, int minutes, int mail::GmailNotifier::*property, const char* key) {
    auto picker = timePicker(minutes, [weak, property, key](int value) {
      auto* self = weak.get();
      if (!self) return;
      if (self->arguments_.notifier) self->arguments_.notifier->*property = value;
      self->settings_.store().set(key, static_cast<std::int64_t>(value));
    });
    auto [row, setEnabled] = dependentRow(title, std::move(picker));
    enablers->push_back(std::move(setEnabled));
    return std::move(row);
  };
  enablers->push_back(setSoundEnabled);
  enablers->push_back(setQuietEnabled);
  std::vector<std::unique_ptr<platform::View>> quiet;
  quiet.push_back(std::move(quietRow));
  quiet.push_back(
      timeRow("From:", quietStart, &mail::GmailNotifier::quietStartMinutes, "gmail.notifications.quietHours.start"));
  quiet.push_back(
      timeRow("To:", quietEnd, &mail::GmailNotifier::quietEndMinutes, "gmail.notifications.quietHours.end"));
  addSection(*stack, "Quiet Hours", std::move(quiet), kQuietCaption);
  applyRules();

  const std::int64_t undoSeconds = settings_.gmailUndoSendSeconds();
  static constexpr std::int64_t kUndoSeconds[] = {5, 10, 20, 30};
  const auto undoFound = std::find(std::begin(kUndoSeconds), std::end(kUndoSeconds), undoSeconds);
  auto [undoRow, setUndoEnabled] = dependentRow(
      "Undo Window:",
      popup({"5 Seconds", "10 Seconds", "20 Seconds", "30 Seconds"},
            undoFound == std::end(kUndoSeconds) ? 0 : static_cast<int>(undoFound - std::begin(kUndoSeconds)),
            [weak](int index) {
              auto* self = weak.get();
              if (!self || index < 0) return;
              self->settings_.store().set("settings.gmailUndoSendSeconds", kUndoSeconds[std::min(index, 3)]);
            }));
  const bool undoOn = settings_.flag("settings.gmailUndoSendEnabled");
  std::vector<std::unique_ptr<platform::View>> undo;
  undo.push_back(
      cardRow("Hold Sent Mail For Undo:", makeSwitch(undoOn, [weak, setUndoEnabled = setUndoEnabled](bool on) {
                auto* self = weak.get();
                if (!self) return;
                self->settings_.store().set("settings.gmailUndoSendEnabled", on);
                setUndoEnabled(on);
              })));
  undo.push_back(std::move(undoRow));
  addSection(*stack, "Undo Send", std::move(undo), kUndoCaption);
  setUndoEnabled(undoOn);
  return paneRoot(std::move(stack));
}

void SettingsDetailController::rebuildAccountsList() {
  platform::StackView* list = accountsListStack_.get();
  if (!list) return;
  while (!list->arrangedSubviews().empty()) (void)list->removeArrangedSubview(*list->arrangedSubviews().front());
  const auto rows =
      arguments_.accountsProvider ? arguments_.accountsProvider() : std::vector<mail::SettingsAccountRow>{};
  lastAccountsSignature_ = accountsSignature(rows);
  for (const auto& row : rows) list->addArrangedSubview(accountRow(row));
  if (rows.empty()) list->addArrangedSubview(caption("No mail accounts connected yet."));
  platform::WeakRef<SettingsDetailController> weak(this);
  list->addArrangedSubview(leftAlignedControl(button("Add Account…", true, [weak] {
    auto* self = weak.get();
    if (self && self->arguments_.addAccount) self->arguments_.addAccount();
  })));
  // The card and the sections below it move with the list.
  placePaneAgainIfShown(builtPane(PreferencesTab::gmail));
}

std::unique_ptr<platform::View> SettingsDetailController::accountRow(const mail::SettingsAccountRow& account) {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::center);
  row->setSpacing(10);
  const std::string provider(mail::title(account.provider));
  auto icon = std::make_unique<platform::ImageView>(platform::SymbolCatalogue::symbol(
      account.needsReauth ? "exclamationmark.arrow.circlepath" : "person.crop.circle.fill", 20,
      platform::FontWeight::regular));
  icon->setContentTintColor(account.needsReauth ? platform::DynamicColor(platform::NamedColor::systemOrange)
                                                : platform::DynamicColor(platform::NamedColor::secondaryLabel));
  icon->setFrameSize({20, 20});
  icon->setHuggingPriority(1000, platform::Orientation::horizontal);
  row->addArrangedSubview(std::move(icon));

  auto texts = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  texts->setAlignment(platform::StackAlignment::leading);
  texts->setSpacing(1);
  // Long addresses lose their middle, keeping the name and the domain apart from it.
  texts->addArrangedSubview(line(account.email.empty() ? provider : account.email, 13, platform::FontWeight::semibold,
                                 platform::NamedColor::label, platform::LineBreakMode::truncatingMiddle));
  if (!account.email.empty()) {
    texts->addArrangedSubview(
        line(account.needsReauth ? provider + " · Sign In Again Needed" : provider, 11, platform::FontWeight::regular,
             account.needsReauth ? platform::NamedColor::systemOrange : platform::NamedColor::secondaryLabel,
             platform::LineBreakMode::truncatingTail));
  }
  row->addArrangedSubview(std::move(texts));
  row->addArrangedSubview(SettingsDetailLayout::spacer());

  const std::string id = account.id;
  auto show = checkbox("Show In Menu Bar", !settings_.hiddenMailAccounts().contains(id), [weak, id](bool on) {
    auto* self = weak.get();
    if (!self) return;
    auto hidden = self->settings_.hiddenMailAccounts();
    if (on) {
      hidden.erase(id);
    } else {
      hidden.insert(id);
    }
    self->settings_.setHiddenMailAccounts(hidden);
  });
  show->setHuggingPriority(1000, platform::Orientation::horizontal);
  row->addArrangedSubview(std::move(show));
  // The buttons keep their own width; the spacer takes the room left.
  if (account.needsReauth) {
    row->addArrangedSubview(button("Reconnect", true, [weak, id] {
                              auto* self = weak.get();
                              if (self && self->arguments_.reconnectAccount) self->arguments_.reconnectAccount(id);
                            })).setHuggingPriority(1000, platform::Orientation::horizontal);
  }
  row->addArrangedSubview(button("Remove", true, [weak, id, label = account.label()] {
                            if (auto* self = weak.get()) self->confirmRemoveAccount(id, label);
                          })).setHuggingPriority(1000, platform::Orientation::horizontal);
  return row;
}

void SettingsDetailController::confirmRemoveAccount(const std::string& id, const std::string& label) {
  platform::Alert alert;
  alert.style = platform::AlertStyle::warning;
  alert.messageText = "Remove " + label + "?";
  alert.informativeText =
      "Quorvel will sign this account out on this Mac and delete its saved credentials.  Your mail on the server "
      "isn't affected, and you can add the account again anytime.";
  alert.buttons = {"Remove", "Cancel"};
  if (alert.runModal() != 0) return;
  if (arguments_.removeAccount) arguments_.removeAccount(id);
  rebuildAccountsList();
}
