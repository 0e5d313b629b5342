#pragma once

#include "mail/model/GmailRowAction.h"
#include "platform/Time.h"
#include "platform/UserNotificationCenter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mail {

struct Envelope;

// The new-mail notifier and the one delegate of the notification service for the whole
// program, made once by the application delegate. It posts new-mail notices with four quick
// actions, keeps them back during quiet hours, tells of failed actions and hands the user's
// answers to the mail controller, holding them while no controller is attached. Main thread.
class GmailNotifier : public platform::UserNotificationCenterDelegate {
 public:
  using ActionHandler = std::function<void(GmailRowAction, const std::string& accountId, const std::string& gmailId)>;
  using OpenHandler = std::function<void(const std::string& accountId, const std::string& messageID)>;

  struct PendingOpen {
    std::string accountId;
    std::string messageID;
    platform::Date at = 0;
  };
  struct PendingAction {
    GmailRowAction action = GmailRowAction::markRead;
    std::string accountId;
    std::string gmailId;
  };

  static constexpr const char* kCategoryIdentifier = "com.ovtek.Tarnfold.gmail.newmail";
  static constexpr std::size_t kMaxPendingActions = 16;
  static constexpr platform::TimeInterval kPendingOpenLifetime = 120;

  GmailNotifier();
  ~GmailNotifier() override;
  GmailNotifier(const GmailNotifier&) = delete;
  GmailNotifier& operator=(const GmailNotifier&) = delete;

  // Whether the program runs with a bundle identifier; without one the service is never used.
  bool hasBundle() const { return hasBundle_; }

  bool enabled() const { return enabled_; }
  // Writes "gmail.notifications.enabled" at once; turning on asks for permission if undecided.
  void setEnabled(bool on);
  // The window that sets one of these writes its key as well.
  bool soundEnabled = true;
  bool quietHoursEnabled = false;
  int quietStartMinutes = 1320;
  int quietEndMinutes = 420;

  // Setting a handler replays the actions that arrived meanwhile, oldest first.
  void setOnAction(ActionHandler handler);
  const ActionHandler& onAction() const { return onAction_; }
  void setOnOpen(OpenHandler handler) { onOpen_ = std::move(handler); }
  const OpenHandler& onOpen() const { return onOpen_; }
  // Opens a tap kept from before `onOpen` was set, when it is at most two minutes old.
  void drainPendingOpen();

  // Posts the new-mail notice of one message, unless notices are off or it is quiet.
  virtual void notify(const Envelope& envelope);
  // Removes the delivered notices of these messages of one account.
  void withdraw(const std::string& accountId, const std::vector<std::string>& ids);
  // Tells of a failed action by a notice when allowed, else through `undelivered` (main thread).
  void notifyActionFailure(const std::string& subject, GmailRowAction action, std::function<void()> undelivered);
  bool inQuietHours() const;

  void willPresent(const platform::NotificationRequest& request, std::function<void(unsigned)> completion) override;
  void didReceive(const platform::NotificationResponse& response, std::function<void()> completion) override;

  const std::optional<PendingOpen>& pendingOpen() const { return pendingOpen_; }
  const std::deque<PendingAction>& pendingActions() const { return pendingActions_; }

  static platform::NotificationCategory newMailCategory();
  // The two texts of a failure notice.
  struct FailureText {
    std::string title;
    std::string body;
  };
  static FailureText failureText(const std::string& subject, GmailRowAction action);

 private:
  void route(GmailRowAction action, const std::string& accountId, const std::string& gmailId);
  void handleAnswer(const platform::NotificationResponse& response);

  bool hasBundle_ = false;
  bool enabled_ = true;
  ActionHandler onAction_;
  OpenHandler onOpen_;
  std::optional<PendingOpen> pendingOpen_;
  std::deque<PendingAction> pendingActions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mail
