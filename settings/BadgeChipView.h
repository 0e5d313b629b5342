#pragma once

#include "platform/View.h"

#include <string>

// A small accent-coloured chip showing a short token.
class BadgeChipView : public platform::View {
 public:
  static constexpr double kHeight = 24;

  explicit BadgeChipView(std::string token);
  const std::string& token() const { return token_; }
  platform::Size intrinsicContentSize() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  std::string token_;
};
