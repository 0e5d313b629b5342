#pragma once

#include "settings/WelcomeFlow.h"

#include "platform/View.h"

#include <functional>
#include <string>

namespace platform {
class Button;
class TextField;
}  // namespace platform

// One card of the welcome walk-through: a picture (the usage ring on the usage cards), a
// title, a body, a footnote and up to two buttons. It lays out and draws the same off screen,
// so diagnostics can keep pictures of every card.
class WelcomeCardView : public platform::View {
 public:
  // The picture above the texts; only the usage ring is drawn for now.
  class Illustration : public platform::View {
   public:
    enum class Kind { moat, shield, waiting, granted, settings, gauge, dockless };
    Kind kind = Kind::moat;
    double gaugeFraction = 0;
    std::string centerText;
    std::string pillText;

    bool isFlipped() const override { return true; }
    void draw(platform::Canvas& canvas) override;
  };

  WelcomeCardView();

  std::function<void()> onPrimary;
  std::function<void()> onSecondary;
  Illustration* illustration = nullptr;
  platform::TextField* titleField = nullptr;
  platform::TextField* bodyField = nullptr;
  platform::TextField* footnoteField = nullptr;
  platform::Button* primaryButton = nullptr;
  platform::Button* secondaryButton = nullptr;

  // Shows one card; the usage values feed the ring of the `aiWithNumber` card.
  void render(WelcomeFlow::CardState state, double aiFraction, const std::string& aiCenterText,
              const std::string& aiPillText);
  void layout() override;

 protected:
  void didResize(platform::Size oldSize) override;
};
