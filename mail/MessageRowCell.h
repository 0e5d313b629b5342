#pragma once

#include "mail/Envelope.h"
#include "mail/GmailRowAction.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace mail {

// The short date or time a message row shows; "Yesterday" is a fixed English word.
namespace RowDateFormat {
std::string string(platform::Date date);
}

// One message of the drop-down's list: unread dot, sender and date on the first line,
// subject and snippet on the second. Texts from mail are drawn as they are, never interpreted.
class MessageRowCell : public platform::View {
 public:
  static constexpr const char* kReuseID = "GmailMessageRow";
  static constexpr std::size_t kAccountColorCount = 6;

  MessageRowCell();

  void configure(const Envelope& envelope, bool showAccount, std::function<void(GmailRowAction, const Envelope&)> onAction,
                 std::function<void(const Envelope&, platform::Point)> onOpenAttachment);
  const std::optional<Envelope>& envelope() const { return envelope_; }
  bool showAccount() const { return showAccount_; }
  bool keyFocused = false;
  bool hovered = false;
  bool isActive() const { return hovered || keyFocused; }
  void refreshActiveState() { setNeedsDisplay(); }
  // Runs the row's action on its message; nothing without one.
  void perform(GmailRowAction action);

  // The account colour's index for an account id, safe for every hash value.
  static std::size_t accountColorIndex(const std::string& accountId);
  // The second line: the subject, then "  -  " and the snippet when there is one.
  static std::string secondLine(const Envelope& envelope);

  void draw(platform::Canvas& canvas) override;
  void mouseEntered(const platform::Event&) override;
  void mouseExited(const platform::Event&) override;
  bool isFlipped() const override { return true; }

 private:
  std::optional<Envelope> envelope_;
  bool showAccount_ = false;
  std::function<void(GmailRowAction, const Envelope&)> onAction_;
  std::function<void(const Envelope&, platform::Point)> onOpenAttachment_;
};

}  // namespace mail
