#include "mail/windows/dropdown/GmailMessageTableView.h"

#include "mail/windows/dropdown/GmailPopoverMath.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace mail {

platform::View* GmailMessageTableView::hitTest(platform::Point pointInSuperview) {
  platform::View* hit = View::hitTest(pointInSuperview);
  if (!hit) return nullptr;
  for (platform::View* view = hit; view && view != this; view = view->superview()) {
    if (auto* button = dynamic_cast<platform::Button*>(view); button && button->isEnabled()) return button;
  }
  return this;
}

void GmailMessageTableView::mouseDown(const platform::Event& event) {
  if ((event.modifierFlags & platform::ModifierFlag::control) != 0) return showRowMenu(event);
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  const double now = platform::Clock::uptime();
  pressed_.reset();
  // The second click of a double click on a row just opened or toggled does nothing more.
  if (lastRowOpen_ && lastRowOpen_->row == row && event.clickCount >= 2 && now - lastRowOpen_->at <= kDoubleClickInterval) {
    TableView::mouseDown(event);
    return;
  }
  if (onToggleHeaderAt && onToggleHeaderAt(row)) {
    lastRowOpen_ = RowOpen{row, now};
    return;
  }
  std::optional<Envelope> envelope = envelopeAt ? envelopeAt(row) : std::nullopt;
  TableView::mouseDown(event);
  if (envelope) pressed_ = std::make_pair(row, *envelope);
}

void GmailMessageTableView::mouseUp(const platform::Event& event) {
  if ((event.modifierFlags & platform::ModifierFlag::control) != 0) return;
  TableView::mouseUp(event);
  if (!pressed_) return;
  const auto [row, envelope] = *pressed_;
  pressed_.reset();
  // Released over another row: nothing opens.
  if (rowAtPoint(convertFromWindow(event.locationInWindow)) != row) return;
  lastRowOpen_ = RowOpen{row, platform::Clock::uptime()};
  if (onOpenEnvelope) onOpenEnvelope(envelope);
}

void GmailMessageTableView::rightMouseDown(const platform::Event& event) { showRowMenu(event); }

void GmailMessageTableView::showRowMenu(const platform::Event& event) {
  pressed_.reset();
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  auto* cell = dynamic_cast<MessageRowCell*>(viewAtRow(row));
  auto menu = cell ? cell->contextMenu() : nullptr;
  if (!menu || !window()) return;
  // Tracks until the menu closes; a chosen action may reload the table, so nothing of the row
  // is used afterwards.
  (void)menu->popUp(nullptr, window()->convertPointToScreen(event.locationInWindow));
}

bool GmailMessageTableView::keyDown(const platform::Event& event) {
  auto run = [](const std::function<void()>& callback) {
    if (callback) callback();
    return true;
  };
  switch (event.keyCode) {
    case 36:
    case 76: return run(onActivate);
    case 51:
    case 117: return run(onDelete);
    case 53: return run(onClose);
    case 125: moveSelection(true); return true;
    case 126: moveSelection(false); return true;
    default: return TableView::keyDown(event);
  }
}

bool GmailMessageTableView::performKeyEquivalent(const platform::Event& event) {
  using namespace platform::ModifierFlag;
  const bool commandAlone = (event.modifierFlags & deviceIndependent) == command;
  // Whatever key types "r" in the user's layout, with Command and no other device-independent
  // flag: with caps lock on the key goes on to the table.
  if (commandAlone && event.charactersIgnoringModifiers == "r") {
    if (onRefresh) onRefresh();
    return true;
  }
  return TableView::performKeyEquivalent(event);
}

void GmailMessageTableView::moveSelection(bool down) {
  const auto next = GmailPopoverMath::nextSelectableRow(numberOfRows(), selectedRow(), down, isSelectableRow);
  if (!next) return;
  selectRow(*next);
  scrollRowToVisible(*next);
}

}  // namespace mail
