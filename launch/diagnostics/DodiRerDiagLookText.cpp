// The RENDER_TEXT look: pictures of the welcome cards and sample hide notices, and the chevron
// menu's titles. It draws views of settings/ and texts of menu-bar/, so it sits with the launch,
// above every feature, though it belongs to DodiRerDiagLook.
#include "launch/diagnostics/DodiRerDiagLookText.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDiagLook.h"
#include "app/FolderPromptViewController.h"
#include "menu-bar/manager/HideNotice.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "settings/WelcomeCardView.h"
#include "settings/WelcomeFlow.h"

#include <string>
#include <utility>

namespace DodiRerDiagLook {
namespace {

// `name` ends up in the picture's name, `appearance` is set on the window that hosts the view.
struct LookAppearance {
  const char* name;
  platform::AppearanceName appearance;
};

// Each card state and notice is drawn once per entry, so a further entry adds a whole set of
// pictures.
constexpr LookAppearance kAppearances[] = {
    {"light", platform::AppearanceName::aqua},
    {"dark", platform::AppearanceName::darkAqua},
};

// The first value becomes part of the picture's name, such as "notice-spaces-dark", so it has to
// differ between samples.
std::vector<std::pair<std::string, HideNotice>> sampleNotices() {
  return {
      {"notnotched", HideNotice::coverRefused(CoverRefusal::notNotched())},
      {"essential", HideNotice::coverRefused(CoverRefusal::essentialInside({"Clock"}))},
      {"spaces", HideNotice::coverRefused(CoverRefusal::fill(CoverFillGap::multipleSpacesInStore()))},
      {"lightbar", HideNotice::coverRefused(CoverRefusal::fill(CoverFillGap::lightModeNotMeasuredAtBarHeight(24)))},
  };
}

// The window is never ordered on screen: it only gives the card its size and appearance.
void renderWelcomeCard(WelcomeFlow::CardState state, const LookAppearance& look) {
  platform::Window window(platform::Rect::make(0, 0, 480, 560), platform::WindowStyle::titled | platform::WindowStyle::closable);
  // The local variable owns the window; closing it must not release it as well.
  window.setReleasedWhenClosed(false);
  window.setAppearance(look.appearance);
  // The window takes the card over. The cast relies on setContentView handing back the very view
  // it was given.
  auto& card = static_cast<WelcomeCardView&>(window.setContentView(std::make_unique<WelcomeCardView>()));
  // Fixed sample figures keep the pictures comparable from run to run. The card is filled before
  // the layout below, so that the layout works with the final texts.
  card.render(state, 0.47, "47%", "C 47% \u00b7 Cx 5%");
  card.setFrame(platform::Rect::make(0, 0, 480, 560));
  // A window that never appears gets no display pass to lay out its views, so layout is forced
  // before the picture is taken.
  card.layoutSubtreeIfNeeded();
  DodiRerDiag::saveOwnRender(card, "welcome-" + std::string(WelcomeFlow::name(state)) + "-" + look.name);
  window.close();
}

// Set up as the notice panel shows a refused cover.
void renderNotice(const std::string& name, const HideNotice& notice, const LookAppearance& look) {
  // Declared before the window and so destroyed after it, which keeps the controller alive while
  // the window still hosts its view.
  FolderPromptViewController prompt;
  platform::Window window(platform::Rect::make(0, 0, 300, 200), platform::WindowStyle::borderless);
  window.setReleasedWhenClosed(false);
  window.setAppearance(look.appearance);
  // The view is loaded before it is handed to the window and before the labels and buttons below
  // are touched.
  prompt.loadViewIfNeeded();
  platform::View& view = window.setContentView(prompt.takeViewForHosting());
  prompt.editable = false;
  prompt.nameHandler = nullptr;
  prompt.confirmHandler = [] {};
  prompt.titleLabel->setStringValue("Icons Stayed Visible");
  const std::string message = hideNoticeText(notice);
  prompt.messageLabel->setStringValue(message);
  prompt.messageLabel->setHidden(message.empty());
  prompt.field->setHidden(true);
  prompt.confirmButton->setTitle("OK");
  prompt.confirmButton->setBezelColor(std::nullopt);
  prompt.cancelButton->setTitle(std::string(kHideNoticeLaterButton));
  prompt.fitWidthToButtons();
  // Laid out twice: first so that fittingSize reflects the texts just set, then again at that
  // size. The 300 by 200 above is only a starting size.
  view.layoutSubtreeIfNeeded();
  const platform::Size fitting = view.fittingSize();
  window.setContentSize(fitting);
  view.setFrame(platform::Rect{{0, 0}, fitting});
  view.layoutSubtreeIfNeeded();
  DodiRerDiag::saveOwnRender(view, "notice-" + name + "-" + look.name);
  window.close();
}

}  // namespace

void renderTextIfAsked(const std::function<void(platform::Menu&)>& buildChevronMenu) {
  if (!takeMarker("RENDER_TEXT")) return;
  DodiRerDiag::line("LOOK rendering Welcome beats + hide notices (RENDER_TEXT)");
  for (const LookAppearance& look : kAppearances) {
    for (WelcomeFlow::CardState state : WelcomeFlow::kAllCardStates) renderWelcomeCard(state, look);
    // With four notices and two appearances this gives eight notice pictures per request.
    for (const auto& [name, notice] : sampleNotices()) renderNotice(name, notice, look);
  }

  platform::Menu menu;
  // Without a builder the menu stays empty, and the line below is still written with no titles
  // after the colon.
  if (buildChevronMenu) buildChevronMenu(menu);
  std::string titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    // Titles are joined into one line, for instance "Open | --- | Quit" for two items with a
    // separator between them.
    if (i > 0) titles += " | ";
    titles += item.isSeparatorItem() ? "---" : item.title();
  }
  DodiRerDiag::line("LOOK \u2039 menu titles: " + titles);
}

}  // namespace DodiRerDiagLook
