#pragma once

#include <functional>
#include <string>

namespace mail {

struct Envelope;

// The new-mail notifier, made once by the application delegate and shared by every mail
// controller and the settings window. This is the surface the controller uses; the actions of
// a notice and quiet hours are not handled yet.
class GmailNotifier {
 public:
  GmailNotifier() = default;
  virtual ~GmailNotifier() = default;
  GmailNotifier(const GmailNotifier&) = delete;
  GmailNotifier& operator=(const GmailNotifier&) = delete;

  // Whether the program runs from an application bundle, which notices need.
  bool hasBundle() const { return true; }
  // The user's switch for new-mail notices, defaults key "gmail.notifications.enabled" (on).
  bool enabled() const;
  void setEnabled(bool on);

  // A notice's action: the row action's name, the account id, the message id.
  std::function<void(const std::string&, const std::string&, const std::string&)> onAction;
  // A notice clicked: the account id and the Message-ID header.
  std::function<void(const std::string&, const std::string&)> onOpen;
  // Delivers a click kept from before `onOpen` existed; none is kept yet.
  void drainPendingOpen() {}

  // Posts the new-mail notice for one message, unless notices are off.
  virtual void notify(const Envelope& envelope);
  // Removes the delivered notice of one message.
  void withdraw(const std::string& accountId, const std::string& messageId);
};

}  // namespace mail
