#include "notes/NotesAccessOffView.h"

#include "app/FirstMouseButton.h"
#include "app/PermissionGuide.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ProcessInfo.h"
#include "platform/TextField.h"
#include "platform/Workspace.h"

namespace {

constexpr double kSpacing = 8;
constexpr double kSmallControlFontSize = 11;
// No-break spaces keep "open this list again." on one line however narrow the owner is.
constexpr const char* kWayBack = "  Then open\u00A0this\u00A0list\u00A0again.";

}  // namespace

std::string NotesAccessOffView::labelText(bool macOS27) {
  return "Notes access is off.  " + PermissionGuide::steps(PermissionGuide::Page::automation, macOS27) + kWayBack;
}

NotesAccessOffView::NotesAccessOffView(double fontSize) : StackView(platform::Orientation::vertical) {
  setAlignment(platform::StackAlignment::center);
  setSpacing(kSpacing);

  const bool macOS27 = platform::ProcessInfo::operatingSystemVersion().majorVersion >= 27;
  auto label = platform::TextField::wrappingLabel(labelText(macOS27));
  label->setFont(platform::Font{fontSize});
  label->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  label->setAlignment(platform::TextAlignment::center);
  label->setSelectable(false);
  text_ = &addArrangedSubview(std::move(label));

  // The button lives inside this view, so its action never outlives it. It acts on the first
  // click: the view shows in the notes popover while another application stays in front.
  auto button = std::make_unique<FirstMouseButton>("Open System Settings\u2026", [this] { openSettings(); });
  button->setBezelStyle(platform::BezelStyle::rounded);
  button->setFont(platform::Font{kSmallControlFontSize});
  button->setToolTip("Opens Automation in System Settings.  Click the arrow next to Quorvel and turn on Notes.");
  button_ = &addArrangedSubview(std::move(button));

  setHidden(true);
}

void NotesAccessOffView::layout() {
  // The label is as wide as the stack and wraps inside it.
  text_->setFixedWidth(frame().width());
  text_->setPreferredMaxLayoutWidth(frame().width());
  StackView::layout();
}

void NotesAccessOffView::openSettings() {
  if (onOpenSettings) onOpenSettings();
  (void)platform::Workspace::open(kAutomationPaneURL);
}
