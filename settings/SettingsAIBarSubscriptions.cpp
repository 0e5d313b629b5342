// The RU Raz pane's manual subscription cards and the GitHub Copilot connection rows.
#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "mail/auth/TokenStore.h"
#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/PopUpButton.h"
#include "platform/SetAside.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "platform/Value.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SettingsInputField.h"
#include "usage/CopilotBillingAPI.h"
#include "usage/CopilotCardMath.h"
#include "usage/CopilotPlan.h"
#include "usage/ManualSubscription.h"
#include "usage/ManualSubscriptionEditor.h"
#include "usage/ManualSubscriptionStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

constexpr const char* kSubscriptionsKey = "settings.aiManualSubscriptions";
constexpr const char* kUsernameKey = "settings.copilotUsername";
constexpr const char* kFineGrainedPrefix = "github_pat_";
constexpr const char* kSubscriptionsCaption =
    "Track a plan Quorvel can't read automatically, like Cursor, ChatGPT, Gemini or anything else you pay for.  Each "
    "appears in the usage dropdown's Subscription Usage group, tagged Manual.  A number you type here is informational "
    "only; it never colors the menu-bar badge or the status pill.";
constexpr std::array<usage::CopilotPlan, 5> kPlans = {usage::CopilotPlan::free, usage::CopilotPlan::student,
                                                      usage::CopilotPlan::pro, usage::CopilotPlan::proPlus,
                                                      usage::CopilotPlan::max};

std::string storedSubscriptionData(const AppSettings& settings) {
  const auto bytes = settings.store().data(kSubscriptionsKey);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<usage::ManualSubscription> storedSubscriptions(const AppSettings& settings) {
  const std::string data = storedSubscriptionData(settings);
  return data.empty() ? std::vector<usage::ManualSubscription>{} : usage::decodeManualSubscriptions(data);
}

// Whether writing the decoded list back would lose stored entries the reader skipped.
bool storedDataWouldBeLost(const std::string& data) {
  if (data.empty()) return false;
  const auto parsed = nlohmann::json::parse(data, nullptr, false);
  if (!parsed.is_array()) return true;
  return usage::decodeManualSubscriptions(data).size() < parsed.size();
}

// A field that also sends its action when editing ends, not only on Return.
class EndEditingField : public SettingsInputField {
 protected:
  void didResignFirstResponder() override {
    SettingsInputField::didResignFirstResponder();
    if (action_) action_();
  }

 public:
  void setEndEditingAction(std::function<void()> action) { action_ = std::move(action); }

 private:
  std::function<void()> action_;
};

using SettingsDetailLayout::sizedLabel;

}  // namespace

// Manual subscriptions.

void SettingsDetailController::addManualSubscriptionsSection(platform::StackView& stack) {
  auto list = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  list->setAlignment(platform::StackAlignment::fill);
  list->setSpacing(8);
  manualSubsListStack_ = list.get();
  std::vector<std::unique_ptr<platform::View>> rows;
  rows.push_back(std::move(list));
  addSection(stack, "Manual Subscriptions", std::move(rows), kSubscriptionsCaption);
  rebuildManualSubscriptionsList();
}

void SettingsDetailController::rebuildManualSubscriptionsList() {
  platform::StackView* list = manualSubsListStack_.get();
  if (!list) return;
  // The rows leave the list now but live until the next turn: the button whose action asked
  // for this refill may be among them and is still running.
  auto retired = std::make_shared<std::vector<std::unique_ptr<platform::View>>>();
  const auto arranged = list->arrangedSubviews();
  for (platform::View* view : arranged) retired->push_back(view->removeFromSuperview());
  platform::MainQueue::async([retired] { retired->clear(); });
  const auto subscriptions = storedSubscriptions(settings_);
  for (const auto& subscription : subscriptions) list->addArrangedSubview(manualSubscriptionRow(subscription));
  if (subscriptions.empty()) list->addArrangedSubview(caption("No manual subscriptions yet."));

  platform::WeakRef<SettingsDetailController> weak(this);
  auto add = button("Add Subscription\u2026", true, nullptr);
  platform::WeakRef<platform::Button> weakButton(add.get());
  plainActions_[add.get()] = [weak, weakButton] {
    auto* self = weak.get();
    platform::Button* sender = weakButton.get();
    if (self && sender) self->presentAddSubscriptionMenu(*sender);
  };
  list->addArrangedSubview(leftAlignedControl(std::move(add)));
  list->setFrameSize(list->fittingSize());
}

std::unique_ptr<platform::View> SettingsDetailController::manualSubscriptionRow(const usage::ManualSubscription& subscription) {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::center);
  row->setSpacing(8);
  auto texts = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  texts->setAlignment(platform::StackAlignment::leading);
  texts->setSpacing(1);
  texts->addArrangedSubview(sizedLabel(subscription.providerName.empty() ? "Untitled Subscription" : subscription.providerName,
                                       13, platform::FontWeight::semibold, platform::NamedColor::label));
  texts->addArrangedSubview(sizedLabel(
      usage::manualSubscriptionSummaryLine(subscription, platform::Clock::now(), platform::Calendar::current()), 11,
      platform::FontWeight::regular, platform::NamedColor::secondaryLabel));
  texts->setFrameSize(texts->fittingSize());
  texts->setHuggingPriority(251, platform::Orientation::horizontal);
  row->addArrangedSubview(std::move(texts));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  auto edit = button("Edit", true, [weak, id = subscription.id] {
    auto* self = weak.get();
    if (!self) return;
    const auto current = storedSubscriptions(self->settings_);
    const auto found = std::ranges::find(current, id, &usage::ManualSubscription::id);
    if (found != current.end()) self->presentManualSubscriptionEditor(*found, false);
  });
  edit->setHuggingPriority(1000, platform::Orientation::horizontal);
  row->addArrangedSubview(std::move(edit));
  auto remove = button("Remove", true, [weak, id = subscription.id, name = subscription.providerName] {
    if (auto* self = weak.get()) self->confirmRemoveManualSubscription(id, name);
  });
  remove->setHuggingPriority(1000, platform::Orientation::horizontal);
  row->addArrangedSubview(std::move(remove));
  row->setFrameSize(row->fittingSize());
  return row;
}

void SettingsDetailController::presentAddSubscriptionMenu(platform::Button& button) {
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::Menu menu;
  const auto picked = [weak](platform::MenuItem& item) {
    auto* self = weak.get();
    if (!self) return;
    const auto* key = std::any_cast<std::string>(&item.representedObject());
    self->addSubscriptionPicked(key ? *key : std::string());
  };
  for (const auto& entry : usage::ManualSubscription::subscriptionCatalog()) {
    menu.addItem(entry.providerName, picked).setRepresentedObject(entry.id);
  }
  menu.addItem(platform::MenuItem::separator());
  menu.addItem("Custom\u2026", picked).setRepresentedObject(std::string());
  // Just below the button, with no item under the pointer.
  const platform::Rect onScreen = button.convertToScreen(button.bounds());
  (void)menu.popUp(nullptr, platform::Point{onScreen.minX(), onScreen.minY() - 4});
}

void SettingsDetailController::addSubscriptionPicked(const std::string& key) {
  const auto stored = storedSubscriptions(settings_);
  const auto catalogue = usage::ManualSubscription::subscriptionCatalog();
  const auto found = std::ranges::find(catalogue, key, &usage::ManualSubscription::id);
  usage::ManualSubscription templateSubscription;
  if (found != catalogue.end()) {
    templateSubscription = *found;
  } else {
    templateSubscription.id = "custom";
    templateSubscription.billingCycle = usage::BillingCycle::monthly;
  }
  presentManualSubscriptionEditor(usage::seededManualSubscription(templateSubscription, stored), true);
}

void SettingsDetailController::presentManualSubscriptionEditor(const usage::ManualSubscription& subscription, bool isNew) {
  usage::ManualSubscriptionEditor editor(subscription, isNew);
  const auto saved = editor.runModal();
  if (!saved) return;
  auto list = storedSubscriptions(settings_);
  const auto found = std::ranges::find(list, saved->id, &usage::ManualSubscription::id);
  if (found != list.end()) *found = *saved;
  else list.push_back(*saved);
  storeManualSubscriptions(list);
  rebuildManualSubscriptionsList();
  if (settings_.onUsageChange) settings_.onUsageChange();
}

void SettingsDetailController::storeManualSubscriptions(const std::vector<usage::ManualSubscription>& subscriptions) {
  const auto encoded = usage::encodeManualSubscriptions(subscriptions);
  if (!encoded) return;
  platform::Defaults& store = settings_.store();
  // Entries the reader could not decode would vanish with this write: keep the old data aside.
  const std::string previous = storedSubscriptionData(settings_);
  if (storedDataWouldBeLost(previous)) {
    const std::string aside = platform::SetAside::freeName(
        kSubscriptionsKey, [&store](const std::string& name) { return store.object(name).has_value(); });
    store.set(aside, platform::Value(platform::Bytes(previous.begin(), previous.end())));
  }
  store.set(kSubscriptionsKey, platform::Value(platform::Bytes(encoded->begin(), encoded->end())));
}

void SettingsDetailController::confirmRemoveManualSubscription(const std::string& id, const std::string& name) {
  platform::Alert alert;  // the standard alert style
  alert.messageText = "Remove " + (name.empty() ? std::string("this subscription") : name) + "?";
  alert.informativeText = "Quorvel will delete this manual card.  You can add it again anytime.";
  alert.buttons = {"Remove", "Cancel"};
  if (alert.runModal() != 0) return;
  auto list = storedSubscriptions(settings_);
  std::erase_if(list, [&id](const usage::ManualSubscription& entry) { return entry.id == id; });
  storeManualSubscriptions(list);
  rebuildManualSubscriptionsList();
  if (settings_.onUsageChange) settings_.onUsageChange();
}

// The GitHub Copilot connection.

std::vector<std::unique_ptr<platform::View>> SettingsDetailController::copilotConnectRows() {
  platform::WeakRef<SettingsDetailController> weak(this);
  const std::string username = settings_.store().string(kUsernameKey).value_or("");
  const bool connected = usage::CopilotBillingAPI::hasStoredPAT(username);
  std::vector<std::string> planTitles;
  for (const auto plan : kPlans) planTitles.emplace_back(usage::label(plan));
  const int planIndex = static_cast<int>(std::ranges::find(kPlans, settings_.copilotPlan()) - kPlans.begin());
  auto plans = popup(planTitles, planIndex, [weak](int index) {
    if (auto* self = weak.get()) self->settings_.setCopilotPlan(kPlans[static_cast<std::size_t>(std::clamp(index, 0, 4))]);
  });

  std::vector<std::unique_ptr<platform::View>> rows;
  if (connected) {
    rows.push_back(cardRow(caption("Connected as " + username + "  \u00B7  PAT " + copilotStoredPATLast4())));
    rows.push_back(cardRow("Plan:", std::move(plans)));
    rows.push_back(cardRow(leftAlignedControl(button("Disconnect", false, [weak] {
      if (auto* self = weak.get()) self->disconnectCopilot();
    }))));
    return rows;
  }

  auto nameField = std::make_unique<EndEditingField>();
  nameField->setPlaceholderString("octocat");
  nameField->setStringValue(username);
  nameField->setTextColor(platform::NamedColor::text);
  nameField->setFrameSize({200, SettingsInputField::kHeight});
  platform::TextField* nameSender = nameField.get();
  bindField(*nameField, [weak](const std::string& text) {
    auto* self = weak.get();
    if (!self) return;
    self->settings_.store().set(kUsernameKey, TextTrim::whitespaceAndNewlines(text));
    if (self->settings_.onUsageChange) self->settings_.onUsageChange();
  });
  nameField->setEndEditingAction([weak, nameSender] {
    if (auto* self = weak.get()) self->fieldChanged(*nameSender);
  });
  // The token lives only in this field until Connect hands it to the token store.
  auto tokenField = secureField(std::string(kFineGrainedPrefix) + "\u2026", "", 240);

  platform::WeakRef<platform::TextField> weakName(nameField.get());
  platform::WeakRef<platform::TextField> weakToken(tokenField.get());
  platform::WeakRef<platform::PopUpButton> weakPlans(plans.get());
  rows.push_back(cardRow("GitHub Username:", std::move(nameField)));
  rows.push_back(cardRow("Fine-Grained PAT:", std::move(tokenField)));
  rows.push_back(cardRow("Plan:", std::move(plans)));
  rows.push_back(cardRow(leftAlignedControl(button("Connect", false, [weak, weakName, weakToken, weakPlans] {
    auto* self = weak.get();
    if (!self) return;
    platform::TextField* name = weakName.get();
    platform::TextField* token = weakToken.get();
    platform::PopUpButton* planPopup = weakPlans.get();
    self->connectCopilot(name ? name->stringValue() : std::string(), token ? token->stringValue() : std::string(),
                         planPopup ? planPopup->indexOfSelectedItem() : 0);
  }))));
  return rows;
}

std::string SettingsDetailController::copilotStoredPATLast4() const {
  const std::string account = TextTrim::whitespaceAndNewlines(settings_.store().string(kUsernameKey).value_or(""));
  if (account.empty()) return "\u2022\u2022\u2022\u2022";
  const auto token = mail::TokenStore::get(usage::CopilotBillingAPI::kTokenService, account);
  if (!token || token->size() <= 3) return "\u2022\u2022\u2022\u2022";
  return "\u2022\u2022\u2022\u2022" + token->substr(token->size() - std::min<std::size_t>(4, token->size()));
}

void SettingsDetailController::connectCopilot(const std::string& username, const std::string& pat, int planIndex) {
  const std::string name = TextTrim::whitespaceAndNewlines(username);
  const std::string token = TextTrim::whitespaceAndNewlines(pat);
  if (name.empty()) {
    presentAIBarAlert("Enter Your GitHub Username", "The username owns the token and is used in the billing API path.");
    return;
  }
  const usage::CopilotTokenShape shape = usage::CopilotCardMath::copilotTokenShape(token);
  if (shape.kind == usage::CopilotTokenShape::Kind::otherGitHubToken) {
    presentAIBarAlert("That Token Can\u2019t Be Used", std::string("Classic tokens aren't supported. Create a fine-grained token (") +
                                                           kFineGrainedPrefix + "\u2026) with Account permissions \u2192 Plan: read-only.");
    return;
  }
  if (shape.kind != usage::CopilotTokenShape::Kind::fineGrained) {
    presentAIBarAlert("That Token Can\u2019t Be Used",
                      std::string("That doesn't look like a fine-grained GitHub token (it should start with ") +
                          kFineGrainedPrefix + ").");
    return;
  }
  if (!mail::TokenStore::set(token, usage::CopilotBillingAPI::kTokenService, name)) {
    // Nothing is half-connected: without a stored token nothing else is written.
    presentAIBarAlert("Couldn\u2019t Save The Token",
                      "Quorvel couldn\u2019t store the token on this Mac, so nothing was connected.  Try again.");
    return;
  }
  settings_.store().set(kUsernameKey, name);
  if (settings_.onUsageChange) settings_.onUsageChange();
  settings_.setCopilotPlan(kPlans[static_cast<std::size_t>(std::clamp(planIndex, 0, 4))]);
  settings_.setShowInDropdown(usage::UsageProviderKind::copilot, true);
  reloadAIBarPane();
}

void SettingsDetailController::disconnectCopilot() {
  const std::string account = TextTrim::whitespaceAndNewlines(settings_.store().string(kUsernameKey).value_or(""));
  // Removes the file entry and the keychain item together; the token is not revoked at GitHub.
  if (!account.empty()) mail::TokenStore::deleteItem(usage::CopilotBillingAPI::kTokenService, account);
  settings_.setShowInBar(usage::UsageProviderKind::copilot, false);
  settings_.setShowInDropdown(usage::UsageProviderKind::copilot, false);
  settings_.store().set(kUsernameKey, std::string());
  if (settings_.onUsageChange) settings_.onUsageChange();
  reloadAIBarPane();
}
