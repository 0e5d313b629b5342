#pragma once

#include "settings/WelcomeFlow.h"
#include "settings/WelcomeIllustrationView.h"

#include "platform/View.h"

#include <functional>
#include <string>

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform
class WelcomePageIndicator;

// One card of the welcome walk-through: the brand, a picture, a title, a body, a footnote, up
// to two buttons, the launch-at-login checkbox on the last card and the page dots. It lays
// out and draws the same off screen, so diagnostics can keep pictures of every card.
class WelcomeCardView : public platform::View {
 public:
  using Illustration = WelcomeIllustrationView;

  WelcomeCardView();

  std::function<void()> onPrimary;
  std::function<void()> onSecondary;
  platform::ImageView* brandGlyph = nullptr;
  platform::TextField* brandWordmark = nullptr;
  Illustration* illustration = nullptr;
  platform::TextField* titleField = nullptr;
  platform::TextField* bodyField = nullptr;
  platform::TextField* footnoteField = nullptr;
  platform::Button* primaryButton = nullptr;
  platform::Button* secondaryButton = nullptr;
  platform::Button* loginCheckbox = nullptr;
  WelcomePageIndicator* pageIndicator = nullptr;

  // Shows one card; the usage values feed the ring of the `aiWithNumber` card.
  void render(WelcomeFlow::CardState state, double aiFraction, const std::string& aiCenterText,
              const std::string& aiPillText);
  void layout() override;

 protected:
  void didResize(platform::Size oldSize) override;
};
