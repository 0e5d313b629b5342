#include "mail/controller/GmailNotifier.h"

#include "app/NotificationPermissionAsk.h"
#include "app/TextTrim.h"
#include "mail/model/Envelope.h"
#include "platform/Bundle.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Uuid.h"

#include <cmath>

namespace mail {

namespace {

constexpr const char* kEnabledKey = "gmail.notifications.enabled";
constexpr const char* kSoundKey = "gmail.notifications.sound";
constexpr const char* kQuietEnabledKey = "gmail.notifications.quietHours.enabled";
constexpr const char* kQuietStartKey = "gmail.notifications.quietHours.start";
constexpr const char* kQuietEndKey = "gmail.notifications.quietHours.end";

constexpr const char* kUsageAlertPrefix = "usagealert-";
constexpr const char* kActionFailurePrefix = "actionfail-";

// A stored Boolean (or the 0 or 1 another program writes for one); any other kind reads as the
// fallback.
bool readFlag(const char* key, bool fallback) {
  const auto value = platform::Defaults::standard().object(key);
  return (value ? value->bridgedBool() : std::nullopt).value_or(fallback);
}

int readMinutes(const char* key, int fallback) {
  const auto stored = platform::Defaults::standard().object(key);
  const auto value = stored ? stored->integerValue() : std::nullopt;
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return fallback;
  return static_cast<int>(*value);
}

// A user-info value only counts when it is text; anything else is as good as absent.
std::optional<std::string> infoString(const platform::ValueDictionary& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  if (const auto* text = it->second.as<std::string>()) return *text;
  return std::nullopt;
}

int minuteOfDay(platform::Date now) {
  const auto calendar = platform::Calendar::current();
  const int hour = calendar.hourOfDay(now).value_or(0);
  int minute = 0;
  if (const auto hourStart = calendar.startOfHour(now)) minute = static_cast<int>(std::floor((now - *hourStart) / 60.0));
  return hour * 60 + minute;
}

}  // namespace

GmailNotifier::GmailNotifier()
    : soundEnabled(readFlag(kSoundKey, true)),
      quietHoursEnabled(readFlag(kQuietEnabledKey, false)),
      quietStartMinutes(readMinutes(kQuietStartKey, 1320)),
      quietEndMinutes(readMinutes(kQuietEndKey, 420)),
      hasBundle_(platform::Bundle::main().identifier().has_value()),
      enabled_(readFlag(kEnabledKey, true)) {
  if (!hasBundle_) return;
  platform::UserNotificationCenter::setDelegate(this);
  platform::UserNotificationCenter::setNotificationCategories({newMailCategory()});
}

GmailNotifier::~GmailNotifier() {
  if (hasBundle_ && platform::UserNotificationCenter::delegate() == this) {
    platform::UserNotificationCenter::setDelegate(nullptr);
  }
}

platform::NotificationCategory GmailNotifier::newMailCategory() {
  auto id = [](GmailRowAction action) { return GmailRowActions::notificationActionID(action).value_or(""); };
  return {kCategoryIdentifier,
          {{id(GmailRowAction::archive), "Archive", false, false},
           {id(GmailRowAction::markRead), "Mark As Read", false, false},
           {id(GmailRowAction::trash), "Trash", true, false},
           {id(GmailRowAction::spam), "Report Spam", true, false}}};
}

void GmailNotifier::setEnabled(bool on) {
  enabled_ = on;
  platform::Defaults::standard().set(kEnabledKey, platform::Value(on));
  if (on && hasBundle_) NotificationPermissionAsk::requestIfNeeded();
}

void GmailNotifier::setOnAction(ActionHandler handler) {
  onAction_ = std::move(handler);
  if (!onAction_) return;
  auto queued = std::move(pendingActions_);
  pendingActions_.clear();
  for (const auto& pending : queued) onAction_(pending.action, pending.accountId, pending.gmailId);
}

void GmailNotifier::drainPendingOpen() {
  if (!onOpen_ || !pendingOpen_) return;
  const PendingOpen tap = *pendingOpen_;
  pendingOpen_.reset();
  if (platform::Clock::now() - tap.at <= kPendingOpenLifetime) onOpen_(tap.accountId, tap.messageID);
}

bool GmailNotifier::inQuietHours() const {
  if (!quietHoursEnabled) return false;
  const int now = minuteOfDay(platform::Clock::now());
  if (quietStartMinutes == quietEndMinutes) return false;
  if (quietStartMinutes < quietEndMinutes) return quietStartMinutes <= now && now < quietEndMinutes;
  return now >= quietStartMinutes || now < quietEndMinutes;
}

void GmailNotifier::notify(const Envelope& envelope) {
  if (!hasBundle_ || !enabled_ || inQuietHours()) return;
  platform::NotificationRequest request;
  request.identifier = envelope.accountId + "#" + envelope.id;
  request.title = envelope.from.empty() ? "New Mail" : envelope.from;
  request.body = envelope.subject;
  request.sound = soundEnabled;
  request.categoryIdentifier = kCategoryIdentifier;
  request.userInfo = {{"email", platform::Value(envelope.accountEmail)},
                      {"messageID", platform::Value(envelope.messageIDHeader.value_or(""))},
                      {"accountId", platform::Value(envelope.accountId)},
                      {"gmailId", platform::Value(envelope.id)}};
  platform::UserNotificationCenter::add(request, nullptr);
}

void GmailNotifier::withdraw(const std::string& accountId, const std::vector<std::string>& ids) {
  if (!hasBundle_ || ids.empty()) return;
  std::vector<std::string> identifiers;
  identifiers.reserve(ids.size());
  for (const auto& id : ids) identifiers.push_back(accountId + "#" + id);
  platform::UserNotificationCenter::removeDeliveredNotifications(identifiers);
}

GmailNotifier::FailureText GmailNotifier::failureText(const std::string& subject, GmailRowAction action) {
  const std::string cleaned = TextTrim::whitespaceAndNewlines(subject);
  return {"Couldn't " + GmailRowActions::failureVerb(action),
          cleaned.empty() ? "Try again, or reconnect the account." : cleaned + " - try again, or reconnect the account."};
}

void GmailNotifier::notifyActionFailure(const std::string& subject, GmailRowAction action,
                                        std::function<void()> undelivered) {
  if (!hasBundle_ || !enabled_) {
    if (undelivered) undelivered();
    return;
  }
  const FailureText text = failureText(subject, action);
  platform::UserNotificationCenter::getNotificationSettings(
      [text, undelivered = std::move(undelivered)](platform::NotificationSettings settings) {
        using Status = platform::NotificationAuthorizationStatus;
        const bool allowed =
            settings.authorizationStatus == Status::authorized || settings.authorizationStatus == Status::provisional;
        platform::MainQueue::async([text, undelivered, allowed] {
          if (!allowed) {
            if (undelivered) undelivered();
            return;
          }
          platform::NotificationRequest request;
          request.identifier = kActionFailurePrefix + platform::Uuid::random().uuidString();
          request.title = text.title;
          request.body = text.body;
          // A refusal from the service is not told again: the user has been told once already.
          platform::UserNotificationCenter::add(request, [](std::optional<platform::NotificationError>) {});
        });
      });
}

void GmailNotifier::willPresent(const platform::NotificationRequest&, std::function<void(unsigned)> completion) {
  using namespace platform::NotificationPresentationOption;
  const auto stored = platform::Defaults::standard().object(kSoundKey);
  const bool quiet = stored && stored->bridgedBool() == std::optional<bool>(false);
  if (completion) completion(quiet ? banner : (banner | sound));
}

void GmailNotifier::didReceive(const platform::NotificationResponse& response, std::function<void()> completion) {
  std::weak_ptr<bool> alive = alive_;
  platform::MainQueue::async([this, alive, response, completion = std::move(completion)] {
    if (alive.lock()) handleAnswer(response);
    if (completion) completion();
  });
}

void GmailNotifier::handleAnswer(const platform::NotificationResponse& response) {
  const std::string& identifier = response.request.identifier;
  if (identifier.starts_with(kUsageAlertPrefix) || identifier.starts_with(kActionFailurePrefix)) return;
  const auto& info = response.request.userInfo;
  const std::string messageID = infoString(info, "messageID").value_or("");
  const auto hash = identifier.find('#');
  const std::string firstPiece = identifier.substr(0, hash);
  const std::optional<std::string> secondPiece =
      hash == std::string::npos ? std::nullopt : std::optional(identifier.substr(hash + 1));
  const std::string accountId = infoString(info, "accountId").value_or(firstPiece);
  const std::string gmailId = infoString(info, "gmailId").value_or(secondPiece.value_or(""));

  if (response.actionIdentifier == platform::kNotificationDismissActionIdentifier) return;
  if (response.actionIdentifier == platform::kNotificationDefaultActionIdentifier) {
    if (onOpen_) {
      onOpen_(accountId, messageID);
    } else {
      pendingOpen_ = PendingOpen{accountId, messageID, platform::Clock::now()};
    }
    return;
  }
  const auto action = GmailRowActions::fromNotificationActionID(response.actionIdentifier);
  if (action && !gmailId.empty()) route(*action, accountId, gmailId);
}

void GmailNotifier::route(GmailRowAction action, const std::string& accountId, const std::string& gmailId) {
  if (onAction_) {
    onAction_(action, accountId, gmailId);
    return;
  }
  pendingActions_.push_back({action, accountId, gmailId});
  while (pendingActions_.size() > kMaxPendingActions) pendingActions_.pop_front();
}

}  // namespace mail
