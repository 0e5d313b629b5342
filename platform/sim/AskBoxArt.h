#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <string>

// The system's permission ask box: what it says and how it is drawn. Its parts are placed in
// the box's own space (top-left, y down): the icon, the title and the message centred one
// under the other, and the two buttons stacked along the bottom, "Open System Settings" (the
// default) over "Deny".
namespace sim::AskBoxArt {

inline constexpr platform::Size kSize{260, 290};

enum class Button { openSettings, deny };

struct Text {
  std::string title;
  std::string message;
};

// The texts of the Accessibility ask (`accessibility` true) or the Screen Recording ask, for
// the application named `application`.
Text text(bool accessibility, const std::string& application);
std::string buttonTitle(Button button);
// The button's frame in the box (top-left space).
platform::Rect buttonFrame(Button button, platform::Size box = kSize);
std::optional<Button> buttonAt(platform::Point inBox, platform::Size box = kSize);
platform::ImageRef draw(const Text& text, platform::Size box, double scale, std::optional<Button> pressed);

}  // namespace sim::AskBoxArt
