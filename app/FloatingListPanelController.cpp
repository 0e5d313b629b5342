/*
 * Runs a floating list panel from opening to dismissal. An opening goes through beginOpening,
 * which records the context and builds the window on first use, then presentPanel, which shows it
 * and arms the monitors; place reads the anchorRect that beginOpening stored. An outside click,
 * the loss of key status and the settings button all end in close, which disarms the monitors. The
 * flags shown, isClosing and contextMenuOpen are shared by these paths and decide whether a
 * dismissal counts.
 */
#include "app/FloatingListPanelController.h"

#include "app/AppsPanelEmphasizedRowView.h"
#include "app/FloatingListPanel.h"
#include "app/FloatingListPanelMath.h"
#include "app/FloatingPanelStyle.h"
#include "platform/Button.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"

// panelWidth is declared before chrome_, so its default of 360 is already set when the chrome's
// parts read it; declared after chrome_, it would be read uninitialised.
FloatingListPanelController::FloatingListPanelController(Texts texts, double rows, double listHeight,
                                                         std::unique_ptr<platform::TableView> table,
                                                         std::unique_ptr<platform::Button> settings)
    : rowHeight(rows),
      tableHeight_(listHeight),
      chrome_(FloatingListChrome::Parts{panelWidth, 28, listHeight, std::move(table),
                                        settings ? std::move(settings) : std::make_unique<platform::Button>(),
                                        texts.emptyText, texts.footer}) {
  // The views keep these callbacks, so they capture a weak reference: one that runs after the
  // controller is gone finds null and does nothing.
  const platform::WeakRef<FloatingListPanelController> weak = this;

  platform::SearchField& search = chrome_.searchField();
  search.setPlaceholderString(texts.placeholder);
  search.setFont(platform::Font{15});
  search.setFocusRingType(platform::FocusRingType::none);
  search.setOnTextChange([weak] {
    if (FloatingListPanelController* self = weak.get()) self->controlTextDidChange();
  });

  platform::Button& button = *chrome_.settingsButton();
  FloatingListChrome::styleSettingsButton(button, texts.settingsDescription, texts.settingsToolTip);
  button.setAction([weak] {
    if (FloatingListPanelController* self = weak.get()) self->openSettingsTapped();
  });

  chrome_.styleList("row", rowHeight, *this);
  platform::TableView& list = chrome_.table();
  list.setDoubleAction([weak] {
    if (FloatingListPanelController* self = weak.get()) self->rowDoubleClicked();
  });
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(this);
  list.setMenu(std::move(menu));
}

FloatingListPanelController::~FloatingListPanelController() {
  // panel_ is destroyed only after this body, so its delegate is cleared first; otherwise the
  // window could still call into a controller that is being torn down.
  removeMonitors();
  if (panel_) panel_->setDelegate(nullptr);
}

platform::VisualEffectView& FloatingListPanelController::content() {
  buildContent();
  return *chrome_.content();
}

FloatingListPanel& FloatingListPanelController::panel() {
  buildContent();
  return *panel_;
}

void FloatingListPanelController::buildContent() {
  // The chrome's content serves as the built flag, so repeated calls are cheap. panel_ is set only
  // below, which is why panel() and content() call this before dereferencing.
  if (chrome_.hasContent()) return;
  std::unique_ptr<platform::VisualEffectView> content = chrome_.makeContent();
  panel_ = std::make_unique<FloatingListPanel>(platform::Rect::make(0, 0, panelWidth, content->frame().height()),
                                               platform::WindowStyle::nonactivatingPanel |
                                                   platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, true);
  panel_->setContentView(std::move(content));
  layoutContent();
}

double FloatingListPanelController::chromeHeight() const { return chrome_.height(0); }

void FloatingListPanelController::layoutContent() {
  // Without content there is nothing to arrange. The chrome is laid out first because layoutList
  // places the panel's own views in the list it has just sized.
  if (!chrome_.hasContent()) return;
  chrome_.layout(tableHeight_);
  layoutList();
}

std::optional<platform::Screen> FloatingListPanelController::screenForPointer() const {
  return FloatingListPanelMath::screenForPointer(platform::Screens::all(), platform::Screens::main(),
                                                 platform::InputState::mouseLocation());
}

void FloatingListPanelController::place(platform::Size size, platform::View* anchor) {
  lastPlacement_ = DodiRerDrawnAnchor::placement(anchor);
  const std::optional<platform::Screen> pointerScreen = screenForPointer();
  std::optional<platform::Rect> anchorFrame;
  // An anchor in no window has no screen position, so the frame stays empty and the pointer's
  // screen decides. Otherwise the rect given at opening wins, then the drawn anchor's openRect,
  // then the view's own bounds in screen coordinates.
  if (anchor && anchor->window()) {
    anchorFrame = anchorRect ? *anchorRect : lastPlacement_.openRect.value_or(anchor->convertToScreen(anchor->bounds()));
  }
  const platform::Rect pointerVisible = pointerScreen ? pointerScreen->visibleFrame : platform::Rect{};
  platform::Point origin = FloatingListPanelMath::unclampedOrigin(anchorFrame, pointerVisible, size);
  // The anchor's screen, when known, takes precedence over the pointer's, so the panel stays on
  // the display of its anchor even if the pointer has moved to another. With neither screen the
  // origin is used unclamped.
  const std::optional<platform::Screen> clamping = lastPlacement_.screen ? lastPlacement_.screen : pointerScreen;
  if (clamping) origin = FloatingListPanelMath::clampedOrigin(origin, size, clamping->visibleFrame);
  panel().setFrame(platform::Rect{origin, size}, true);
}

void FloatingListPanelController::selectRow(int index) {
  platform::TableView& table = chrome_.table();
  // An index outside the rows, such as -1 or any index in an empty list, clears the selection
  // instead.
  if (index >= 0 && index < rowCount()) {
    table.selectRow(index);
    table.scrollRowToVisible(index);
    return;
  }
  table.deselectAll();
}

void FloatingListPanelController::beginOpening(platform::View* anchor, std::optional<platform::Rect> rect) {
  // Read before the panel is shown, so it names the application the user came from. With none in
  // front the value is empty and close activates nothing.
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  anchorButton = anchor;
  anchorRect = rect;
  buildContent();
  chrome_.searchField().setStringValue("");
}

void FloatingListPanelController::showWindow() {
  // Dereferences panel_ without building it, so beginOpening or another call that builds the
  // content must come first. orderFrontRegardless is what brings the window up while another
  // application is active.
  panel_->makeKeyAndOrderFront();
  panel_->orderFrontRegardless();
  (void)panel_->makeFirstResponder(&chrome_.searchField());
}

void FloatingListPanelController::presentPanel(int initialSelection) {
  // shown is set only after the window is up and the row selected, so a loss of key status during
  // these steps cannot close the panel halfway through opening.
  showWindow();
  selectRow(initialSelection);
  shown = true;
  installMonitors();
}

void FloatingListPanelController::installMonitors(bool watchLocalClicks) {
  // Removing the old tokens first means a second call replaces the monitors; overwriting them
  // would leave the earlier ones running with no token to remove them by.
  removeMonitors();
  const platform::WeakRef<FloatingListPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  // A global monitor sees only events sent to other applications, so clicks within this one need
  // the local monitor below.
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    if (FloatingListPanelController* self = weak.get()) self->outsideClick(event.timestamp);
  });
  if (watchLocalClicks) {
    localClickMonitor =
        platform::EventMonitor::addLocal(clicks, [weak](const platform::Event& event) -> std::optional<platform::Event> {
          if (FloatingListPanelController* self = weak.get()) self->handleLocalClick(event.timestamp);
          // The click is passed on unchanged, so it still reaches the view under it after closing
          // the panel.
          return event;
        });
  }
  keyMonitor = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [weak](const platform::Event& event) -> std::optional<platform::Event> {
        FloatingListPanelController* self = weak.get();
        if (!self || !self->shown || !self->panel_) return event;
        // Keys meant for another window of the program pass through untouched.
        if (static_cast<std::uint32_t>(event.windowNumber) != self->panel_->windowNumber()) return event;
        // Returning nothing swallows the key, so one consumed here does not reach
        // performKeyEquivalent and is not handled twice.
        if (self->handleNavKey(event.keyCode, event.modifierFlags, event.charactersIgnoringModifiers)) return std::nullopt;
        return event;
      });
}

void FloatingListPanelController::removeMonitors() {
  for (auto* token : {&clickOutsideMonitor, &localClickMonitor, &keyMonitor}) {
    if (*token) platform::EventMonitor::remove(**token);
    // Resetting each token makes a repeated call harmless, as when close is followed by the
    // destructor.
    token->reset();
  }
}

void FloatingListPanelController::close(bool restoreFocus) {
  if (!shown) return;
  // Both flags change before the window goes out, because orderOut can make it resign key;
  // windowDidResignKey then sees a closing panel and does not call close again.
  shown = false;
  isClosing = true;
  removeMonitors();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp);
  isClosing = false;
}

void FloatingListPanelController::handleLocalClick(double timestamp) {
  // While the context menu is open, a click on one of its items may lie outside the panel's frame
  // and must not dismiss it.
  if (!shown || isClosing || contextMenuOpen || !panel_) return;
  const platform::Point mouse = platform::InputState::mouseLocation();
  if (panel_->frame().contains(mouse)) return;
  // The guard receives the anchor, its rect, the pointer position and the event's time before the
  // panel closes.
  dismissGuard.recordDismiss(anchorButton.get(), anchorRect, mouse, timestamp);
  close(true);
}

void FloatingListPanelController::windowDidResignKey(platform::Window&) {
  if (shown && !isClosing && !contextMenuOpen) close(true);
}

void FloatingListPanelController::openSettingsTapped() {
  // The panel goes first and focus is not handed back, since activating the previous application
  // would compete with the settings about to open.
  close(false);
  if (onOpenSettings) onOpenSettings();
}

std::unique_ptr<platform::TableRowView> FloatingListPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<AppsPanelEmphasizedRowView>();
}
