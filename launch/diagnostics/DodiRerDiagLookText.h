#pragma once

#include <functional>

namespace platform {
class Menu;
}  // namespace platform

// The RENDER_TEXT look of DodiRerDiagLook. It draws views of settings/ and texts of menu-bar/,
// so it is declared and defined here with the launch, above every feature, not in app/.
namespace DodiRerDiagLook {
// With diagnostics on and a RENDER_TEXT marker: removes it and keeps pictures of the welcome
// cards and the hide notices, then writes the chevron menu's titles. `buildChevronMenu` may be
// empty when there is no manager.
void renderTextIfAsked(const std::function<void(platform::Menu&)>& buildChevronMenu);
}  // namespace DodiRerDiagLook
