// The notes controller's presentation side: status item, popover, hot key, monitors, command
// panel and tear-down. Its data side is in NotesControllerData.cpp.
#include "notes/NotesController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/GlobalHotKey.h"
#include "app/PopoverEscWatch.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "notes/AppleNotesBridge.h"
#include "notes/NotesDropdownTarget.h"
#include "notes/NotesPopoverViewController.h"
#include "notes/NotesPreviewTextView.h"
#include "platform/Color.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <charconv>

namespace {

platform::EventMask mouseDowns() {
  return platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
}

// Without a current event the click counts as a plain one. A control-click counts like a right
// click.
bool isCommandClick(const std::optional<platform::Event>& event) {
  if (!event) return false;
  if (event->type == platform::EventType::rightMouseDown || event->type == platform::EventType::rightMouseUp) return true;
  return (event->modifierFlags & platform::ModifierFlag::control) != 0;
}

// Command alone with one digit 1 to 9; Caps Lock, Fn and the keypad flag do not matter.
std::optional<int> commandDigit(const platform::Event& event) {
  // The four modifiers are masked out and compared as a whole, so Command with Shift and a digit
  // does not match.
  if ((event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand) != platform::ModifierFlag::command) {
    return std::nullopt;
  }
  if (event.charactersIgnoringModifiers.size() != 1) return std::nullopt;
  int value = 0;
  const char* begin = event.charactersIgnoringModifiers.data();
  const auto [end, error] = std::from_chars(begin, begin + 1, value);
  // Zero parses as a digit but is refused by the range.
  if (error != std::errc{} || end != begin + 1 || value < 1 || value > 9) return std::nullopt;
  return value;
}

}  // namespace

NotesController::NotesController()
    : popover_(std::make_unique<platform::Popover>()),
      editor_(std::make_unique<NotesPopoverViewController>()),
      popoverEscWatch_(std::make_unique<PopoverEscWatch>()),
      notes_(std::make_unique<AppleNotesBridge>()) {
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.notes"));
  if (platform::StatusButton* button = statusItem_->button()) {
    button->setToolTip("Quick notes");
    // The action holds the controller weakly, so a click that arrives after the controller is gone
    // does nothing. The other callbacks made in this class follow the same pattern.
    const platform::WeakRef<NotesController> weak = this;
    button->setAction([weak](const platform::Event&) {
      if (NotesController* self = weak.get()) self->toggle();
    });
    // Both buttons report on mouse-up. The monitors watch mouse-down, so they see a click before
    // `toggle` does.
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    const auto icon = StatusIconGlyph::notesIcon(AppSettings::shared().featureIcon("notes"));
    button->setImage(icon);
    // Without an icon the title takes its place, so the status item is not left blank.
    button->setTitle(icon ? "" : "Notes");
  }
  wireEditorCallbacks();
  // With this behaviour the system does not close the popover on an outside click. The event
  // monitors and the Esc watch do that instead, so both must run for as long as it is shown.
  popover_->setBehavior(platform::PopoverBehavior::applicationDefined);
  popover_->setDelegate(this);
  popover_->setContentViewController(editor_.get());
  popover_->setContentSize(platform::Size{editor_->width, editor_->height});
  installHotKeyIfEnabled();
}

NotesController::~NotesController() {
  removeMonitors();
  // The delegate is cleared before the popover goes, so its closing cannot call `popoverDidClose`
  // on a controller that is being destroyed.
  popover_->setDelegate(nullptr);
  GlobalHotKey::remove(hotKey_);
  // The popover holds its content controller: it goes first.
  popover_.reset();
}

// Passes the existing `hotKey_` along, so a repeated call works on the same registration slot. The
// counter rises on every call, whatever the install does.
void NotesController::installHotKeyIfEnabled() {
  ++hotKeyInstalls_;
  const platform::WeakRef<NotesController> weak = this;
  GlobalHotKey::install(GlobalHotKey::Feature::notes, AppSettings::shared(), hotKey_, [weak] {
    if (NotesController* self = weak.get()) self->presentFromHotKey();
  });
}

// Leaves the hot key's handler first and presents on a later turn of the main queue; the
// controller may be gone by then, hence the weak reference.
void NotesController::presentFromHotKey() {
  const platform::WeakRef<NotesController> weak = this;
  platform::MainQueue::async([weak] {
    if (NotesController* self = weak.get()) self->presentAtPointer();
  });
}

// Serves both kinds of click on the status button: a right or control click goes to the command
// panel, any other to the popover. Each path clears the other window's dismiss record, so a
// dismissal left by one cannot hold back the opening of the other.
void NotesController::toggle() {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  if (!button) return;
  if (isCommandClick(platform::InputState::currentEvent())) {
    // The popover closes before the panel toggles, so the two are not left open together.
    if (popover_->isShown()) popover_->performClose();
    dismissGuard_.record.reset();
    commandPanel().toggle(button);
    return;
  }
  commandPanel().dismissGuard.record.reset();
  if (popover_->isShown()) {
    popover_->performClose();
  } else if (!dismissGuard_.shouldSwallowOpen()) {
    present(button);
  }
}

// Opens under the status button, on the pinned note when `notesDropdownTarget` picks one from the
// setting and the cached identifiers, otherwise on the list.
void NotesController::present(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->performClose();
    return;
  }
  if (!from) return;
  lastOpenedFrom_ = OpenedFrom{OpenedFrom::Kind::button, platform::WeakRef<platform::View>(from)};
  std::vector<std::string> cachedIDs;
  cachedIDs.reserve(notesCache_.size());
  for (const AppleNote& note : notesCache_) cachedIDs.push_back(note.id);
  const NotesDropdownTarget target =
      notesDropdownTarget(AppSettings::shared().notesPinnedNoteID(), cachedIDs, notesCacheLoaded_);
  // The note is chosen from cached data, before the refresh at the end of `showPopover`, so the
  // flag marks that choice as still to be verified. It also selects the first screen below.
  pinnedOpenPendingVerify_ = target.kind == NotesDropdownTarget::Kind::note;
  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  // Two views are passed on: the anchor's only places the popover, while `from` is the one the
  // monitors record dismissals against.
  showPopover(anchor.rect, *anchor.view, false, pinnedOpenPendingVerify_ ? InitialScreen::note : InitialScreen::list,
              target.noteID, from);
}

// A popover has to be shown from a view, and at the pointer there is none. An invisible window of
// one point by one point is put there to supply it. This way in starts on the list and does not
// look at the pinned note.
void NotesController::presentAtPointer() {
  if (popover_->isShown()) {
    popover_->performClose();
    return;
  }
  dropAnchorWindow();
  lastOpenedFrom_ = OpenedFrom{OpenedFrom::Kind::pointer, {}};
  const platform::Point pointer = platform::InputState::mouseLocation();
  auto window = std::make_unique<platform::Window>(platform::Rect::make(pointer.x, pointer.y, 1, 1),
                                                   platform::WindowStyle::borderless);
  window->setOpaque(false);
  window->setBackgroundColor(platform::DynamicColor(platform::Color::clear()));
  window->setHasShadow(false);
  // The window lies right under the pointer, so it must let clicks through to whatever is below
  // it.
  window->setIgnoresMouseEvents(true);
  window->setLevel(platform::WindowLevel::floating);
  platform::View& content = window->setContentView(std::make_unique<platform::View>(platform::Rect::make(0, 0, 1, 1)));
  window->orderFrontRegardless();
  // The popover is positioned against this window, so the member keeps it until `popoverDidClose`
  // drops it. Moving the pointer does not move the window itself, so `content` stays valid for the
  // call below.
  anchorWindow_ = std::move(window);
  showPopover(content.bounds(), content, true, InitialScreen::list, "", nullptr);
}

// The common end of both ways to open. The screen is chosen before the popover is shown, so it
// does not appear with the previous one. Focus is set after showing, because the editor's view has
// a window only then. `anchorButton` is null when opened at the pointer.
void NotesController::showPopover(const platform::Rect& rect, platform::View& view, bool activateApp,
                                  InitialScreen initial, const std::string& noteID, platform::StatusButton* anchorButton) {
  editor_->loadViewIfNeeded();
  if (initial == InitialScreen::note) {
    editor_->openNote(noteID);
  } else {
    editor_->resetToList();
  }
  popover_->show(rect, view, platform::RectEdge::minY);
  if (activateApp) {
    platform::SharedApplication::activateIgnoringOtherApps();
    // Activation gives the popover, the program's front window, the keyboard.
    if (platform::Window* window = popover_->window()) window->makeKey();
  }
  if (platform::Window* window = editor_->view().window()) {
    // Typing goes straight into the note when one is opened, and into the search field when the
    // list is.
    platform::View* responder = initial == InitialScreen::note ? static_cast<platform::View*>(&editor_->textView())
                                                               : static_cast<platform::View*>(&editor_->searchField());
    (void)window->makeFirstResponder(responder);
  }
  // Opened from a status button, the application the user was in stays in front.
  if (!activateApp && platform::SharedApplication::isActive()) platform::SharedApplication::deactivate();
  const platform::WeakRef<NotesController> weak = this;
  popoverEscWatch_->start(false, [weak] {
    if (NotesController* self = weak.get()) self->popover_->performClose();
  });
  installMonitors(anchorButton);
  refresh();
}

// The anchor comes out null when the popover was opened at the pointer or the button is gone. The
// pointer's position is read at the time of the call, so this has to run while the click is being
// handled.
void NotesController::recordDismiss(const platform::WeakRef<platform::View>& anchor, double timestamp) {
  dismissGuard_.recordDismiss(anchor.get(), std::nullopt, platform::InputState::mouseLocation(), timestamp);
}

void NotesController::installMonitors(platform::StatusButton* anchorButton) {
  // Starting from none keeps a second opening from leaving two monitors that both react to one
  // click.
  removeMonitors();
  const platform::WeakRef<NotesController> weak = this;
  const platform::WeakRef<platform::View> anchor(anchorButton);
  // Sees clicks that go to other applications. It can only observe them, so the click still
  // reaches its target while the popover closes.
  popoverMonitor_ = platform::EventMonitor::addGlobal(mouseDowns(), [weak, anchor](const platform::Event& event) {
    NotesController* self = weak.get();
    if (!self) return;
    self->recordDismiss(anchor, event.timestamp);
    self->popover_->performClose();
  });
  // Sees clicks inside this application and returns the event on every path, so closing the
  // popover never swallows a click.
  localPopoverMonitor_ = platform::EventMonitor::addLocal(
      mouseDowns(), [weak, anchor](const platform::Event& event) -> std::optional<platform::Event> {
        NotesController* self = weak.get();
        // While the editor's context menu is open, a click belongs to that menu and must not close
        // the popover beneath it.
        if (!self || !self->popover_->isShown() || self->editor_->contextMenuIsOpen) return event;
        const auto number = static_cast<std::uint32_t>(event.windowNumber);
        // An event with window number 0 belongs to no window, so it cannot be matched to the two
        // below and counts as a click outside.
        if (number != 0) {
          const platform::Window* own = self->popover_->window();
          platform::StatusButton* button = self->statusItem_ ? self->statusItem_->button() : nullptr;
          const platform::Window* buttonWindow = button ? button->window() : nullptr;
          // Clicks in the popover are for its content. Clicks in the status button's window are
          // left to `toggle`, which closes the popover on mouse-up; closing it here as well would
          // let that mouse-up find it closed.
          if ((own && own->windowNumber() == number) || (buttonWindow && buttonWindow->windowNumber() == number)) {
            return event;
          }
        }
        self->recordDismiss(anchor, event.timestamp);
        // The popover vanishes at once for a click elsewhere in the application; animation is
        // turned back on for later closings.
        self->popover_->setAnimates(false);
        self->popover_->close();
        self->popover_->setAnimates(true);
        return event;
      });
  shortcutKeyMonitor_ = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [weak](const platform::Event& event) -> std::optional<platform::Event> {
        NotesController* self = weak.get();
        if (!self) return event;
        const std::optional<int> digit = commandDigit(event);
        // The key press is consumed only when the editor opened something for the digit. Otherwise
        // it travels on, so Command with a digit keeps any other meaning it has.
        if (digit && self->editor_->openShortcut(*digit)) return std::nullopt;
        return event;
      });
}

// Skips tokens that are empty and resets each one it removes, so calling it twice in a row, as
// closing and tearing down can, removes no monitor twice.
void NotesController::removeMonitors() {
  for (auto* token : {&popoverMonitor_, &localPopoverMonitor_, &shortcutKeyMonitor_}) {
    if (*token) platform::EventMonitor::remove(**token);
    token->reset();
  }
}

void NotesController::dropAnchorWindow() {
  if (!anchorWindow_) return;
  anchorWindow_->orderOut();
  anchorWindow_.reset();
}

// The delegate call where the ways of closing meet: a click outside, Esc, the status button or
// tear-down. What `showPopover` started is stopped here, so a closing path needs no clean-up of
// its own.
void NotesController::popoverDidClose(platform::Popover&) {
  editor_->leaveOpenNote();
  removeMonitors();
  popoverEscWatch_->stop();
  dropAnchorWindow();
}

// Makes the panel on first use and returns the same one afterwards, so its callbacks are set once.
RowsPanelController& NotesController::commandPanel() {
  if (commandPanel_) return *commandPanel_;
  commandPanel_ = std::make_unique<RowsPanelController>();
  commandPanel_->rowsProvider = [] { return RowProviders::notesCommandRows(); };
  const platform::WeakRef<NotesController> weak = this;
  commandPanel_->onSelect = [weak](const RowsPanelRow& row) {
    NotesController* self = weak.get();
    if (!self) return;
    // The settings row is recognised by its identifier and the quit row by its kind; a choice of
    // any other row does nothing here.
    if (row.id == "notes.settings") {
      if (self->onOpenSettings) self->onOpenSettings();
    } else if (row.kind.kind == RowsPanelRowKind::Case::quit) {
      platform::SharedApplication::terminate();
    }
  };
  return *commandPanel_;
}

// Withdraws everything the user can reach: the hot key first, so it cannot open the popover again,
// then the open windows, and the status item last.
void NotesController::tearDown() {
  GlobalHotKey::remove(hotKey_);
  removeMonitors();
  popoverEscWatch_->stop();
  // Still runs with the delegate set, so the open note is left through `popoverDidClose` as in an
  // ordinary closing.
  if (popover_->isShown()) popover_->performClose();
  commandPanel().close(false);
  dropAnchorWindow();
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
  // With the item gone, `toggle` finds no button and returns at once.
  statusItem_.reset();
}
