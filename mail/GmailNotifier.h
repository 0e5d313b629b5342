#pragma once

namespace mail {

// The new-mail notifier, made once by the application delegate and shared by every mail
// controller and the settings window.
// Placeholder: it holds nothing until the notifier itself lands.
class GmailNotifier {
 public:
  GmailNotifier() = default;
  GmailNotifier(const GmailNotifier&) = delete;
  GmailNotifier& operator=(const GmailNotifier&) = delete;
};

}  // namespace mail
