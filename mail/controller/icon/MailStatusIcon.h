#pragma once

#include "mail/controller/icon/MailIconPixels.h"
#include "platform/Appearance.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Icon;
class StatusButton;
class StatusItem;
}  // namespace platform

namespace mail {

// In-process notifications about the program's own status icons.
inline constexpr const char* quorvelOwnIconPixelsChanged = "QuorvelOwnIconPixelsChanged";
inline constexpr const char* quorvelOwnIconLayoutChanged = "QuorvelOwnIconLayoutChanged";

// The mail feature's status item: its button, the drawn mark with the unread count and tooltip,
// and the appearance it follows. Made and owned by the mail controller, which passes in what
// the icon needs of the accounts and the outbox; main thread only.
class MailStatusIcon {
 public:
  struct Needs {
    // Expires when the controller tears down: the button's callbacks then do nothing.
    std::weak_ptr<bool> alive;
    // The unread total over the visible accounts.
    std::function<std::int64_t()> totalUnread;
    std::function<bool()> signedIn;
    // "2 sending, 1 didn't send", or none when the outbox is empty.
    std::function<std::optional<std::string>()> outboxSummary;
    // A count a tester asked the icon to show in place of the real total.
    std::function<std::optional<int>()> testUnreadCount;
    // The button was clicked.
    std::function<void()> clicked;
  };

  // Adds the status item to the bar under its autosave name.
  explicit MailStatusIcon(Needs needs);
  ~MailStatusIcon();
  MailStatusIcon(const MailStatusIcon&) = delete;
  MailStatusIcon& operator=(const MailStatusIcon&) = delete;

  // The button answers left and right clicks and follows its appearance.
  void wireButton();
  // Redraws the mark, count and tooltip; posts the pixel and layout changes.
  void update();
  // Stops following the appearance and takes the item off the bar.
  void remove();

  [[nodiscard]] platform::StatusItem* statusItem() const { return statusItem_.get(); }
  // The button while the item is on the bar.
  [[nodiscard]] platform::StatusButton* button() const;
  [[nodiscard]] const std::optional<MailIconPixels>& lastIconPixels() const { return lastIconPixels_; }

  // The drawn envelope and a system symbol, each with an optional count, sized to the
  // program's other status icons.
  static platform::Icon gmailMark(const std::optional<std::string>& count, bool dark, bool colored);
  static platform::Icon gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count, bool dark,
                                        bool colored);
  // Whether the status button's appearance best matches the dark one of light and dark.
  static bool isDarkAppearance(platform::AppearanceName name);

 private:
  void onAppearance(bool dark);

  Needs needs_;
  std::unique_ptr<platform::StatusItem> statusItem_;
  std::optional<int> appearanceObservation_;
  std::optional<bool> lastIconDark_;
  std::optional<MailIconPixels> lastIconPixels_;
};

}  // namespace mail
