#pragma once

#include "platform/View.h"

#include <cstdint>
#include <string>

namespace mail {

// The header row of one account's group in the drop-down: chevron, name and an unread pill.
class AccountHeaderCell : public platform::View {
 public:
  static constexpr const char* kReuseID = "AccountHeaderCell";

  AccountHeaderCell();
  void configure(const std::string& label, std::int64_t unread, bool expanded);

  const std::string& label() const { return label_; }
  // The pill's text: the count, empty for none.
  const std::string& countText() const { return countText_; }
  bool expanded() const { return expanded_; }
  bool hovered = false;
  // The fill's opacity over the secondary label colour.
  double fillAlpha() const { return hovered ? 0.16 : 0.08; }

  void draw(platform::Canvas& canvas) override;
  void mouseEntered(const platform::Event&) override;
  void mouseExited(const platform::Event&) override;
  void resetCursorRects() override { addCursorRect(bounds(), platform::Cursor::pointingHand); }

 private:
  std::string label_;
  std::string countText_;
  bool expanded_ = false;
};

}  // namespace mail
