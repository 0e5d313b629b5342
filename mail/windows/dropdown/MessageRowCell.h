#pragma once

#include "mail/model/Envelope.h"
#include "mail/model/GmailRowAction.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Menu;
struct Color;
struct Font;
}  // namespace platform

namespace mail {

class ClipButton;

// The short date or time a message row shows; "Yesterday" is a fixed English word.
namespace RowDateFormat {
std::string string(platform::Date date);
}

// One message of the drop-down's list: unread dot, sender and date on the first line,
// subject and snippet on the second. Texts from mail are drawn as they are, never interpreted.
class MessageRowCell : public platform::View {
 public:
  static constexpr const char* kReuseID = "MessageRowCell";
  static constexpr std::size_t kAccountColorCount = 6;
  static constexpr double kButtonSize = 20;
  static constexpr double kButtonGap = 3;
  static constexpr double kRightPad = 12;
  static constexpr double kClipGap = 5;
  // The paper-clip symbol's size, or 11 by 11 when the system has no such symbol.
  static platform::Size clipSize();

  MessageRowCell();

  void configure(const Envelope& envelope, bool showAccount, std::function<void(GmailRowAction, const Envelope&)> onAction,
                 std::function<void(const Envelope&, platform::Point)> onOpenAttachment);
  const std::optional<Envelope>& envelope() const { return envelope_; }
  bool showAccount() const { return showAccount_; }
  bool keyFocused = false;
  bool hovered = false;
  bool isActive() const { return hovered || keyFocused; }
  void refreshActiveState();
  // Runs the row's action on its message; nothing without one.
  void perform(GmailRowAction action);

  // The mark, archive, trash and paper-clip buttons.
  platform::Button& markButton() const { return *markButton_; }
  platform::Button& archiveButton() const { return *archiveButton_; }
  platform::Button& trashButton() const { return *trashButton_; }
  ClipButton& clipButton() const { return *clipButton_; }
  // Archive, Mark As Read/Unread, a separator, Report Spam, Move To Trash; none without a message.
  std::unique_ptr<platform::Menu> contextMenu();

  // `text` cut with "…" to fit `maxWidth` in `font`; empty when nothing may show.
  static std::string truncate(const std::string& text, const platform::Font& font, double maxWidth);
  // The unread dot's colour; none for a read message or no message.
  std::optional<platform::Color> dotColor() const;
  // The account colour's index for an account id, safe for every hash value.
  static std::size_t accountColorIndex(const std::string& accountId);
  // The second line: the subject, then "  -  " and the snippet when there is one.
  static std::string secondLine(const Envelope& envelope);

  void layout() override;
  void draw(platform::Canvas& canvas) override;
  void mouseEntered(const platform::Event&) override;
  void mouseExited(const platform::Event&) override;
  // A click on a row acts even while the drop-down's window is not key.
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 private:
  std::optional<Envelope> envelope_;
  bool showAccount_ = false;
  std::function<void(GmailRowAction, const Envelope&)> onAction_;
  std::function<void(const Envelope&, platform::Point)> onOpenAttachment_;
  platform::Button* markButton_ = nullptr;
  platform::Button* archiveButton_ = nullptr;
  platform::Button* trashButton_ = nullptr;
  ClipButton* clipButton_ = nullptr;
};

}  // namespace mail
