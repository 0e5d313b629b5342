/*
 * Shows the mail list in a popover under the status button and decides what that list holds.
 * openPopover resets the search, fills the view through populate(), shows the popover and only
 * then pins its window, since the pin reads the position the window was given. populate() picks
 * between a sign-in prompt, search results and the account list, which the helpers after it build.
 * A close comes back through PopoverCloseListener to popoverDidClose, which removes the watchers.
 * The callbacks handed out here lock needs_.alive before they touch this object.
 */
#include "mail/controller/dropdown/MailDropDown.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/MailFilter.h"
#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/EventMonitor.h"
#include "platform/InputState.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace mail {

namespace {

constexpr double kRoomBelowBar = 26;
constexpr double kRoomMargin = 8;
// A sideways shift up to this size is left alone, so rounding in the window's position does not
// set off a correction.
constexpr double kPinTolerance = 0.5;

// Cuts the fraction for the diagnostic line: 812.9 becomes "812", and a missing value becomes
// "-1".
std::string whole(std::optional<double> value) {
  if (!value) return "-1";
  return std::to_string(static_cast<long long>(std::trunc(*value)));
}

}  // namespace

MailDropDown::MailDropDown(Needs needs)
    : needs_(std::move(needs)),
      popover_(std::make_unique<platform::Popover>()),
      popoverVC_(std::make_unique<GmailPopoverViewController>()) {
  // It closes only when the controller closes it.
  popover_->setBehavior(platform::PopoverBehavior::applicationDefined);
  popover_->setContentViewController(popoverVC_.get());
}

// Defined here because the header only forward-declares the popover, the view controller and the
// listener, and unique_ptr needs the complete types to delete them.
MailDropDown::~MailDropDown() = default;

void MailDropDown::close() { popover_->close(); }

// No id means all accounts. The id is stored unchecked, also while the list is closed;
// activeAccountFilter checks it on each read.
void MailDropDown::selectAccount(const std::optional<std::string>& id) {
  selectedAccountId_ = id;
  if (shown()) populate();
}

void MailDropDown::closeForTearDown() {
  if (popover_ && popover_->isShown()) popover_->close();
  // The close reaches the delegate only after the controller stopped listening.
  if (popover_) removePopoverWatchers();
}

// Hears the popover's close and hands it to the controller while the controller lives.
struct MailDropDown::PopoverCloseListener : platform::PopoverDelegate {
  // A raw pointer, so it may be followed only after alive has locked.
  MailDropDown* owner = nullptr;
  std::weak_ptr<bool> alive;
  void popoverDidClose(platform::Popover&) override {
    if (alive.lock()) owner->popoverDidClose();
  }
};

void MailDropDown::openPopover(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->close();
    return;
  }
  if (!from) return;
  lastPopoverAnchor_ = from;
  // A mouse down on the icon while the list is open counts as an outside click: the monitor
  // records it and closes the list. When the button's own action then arrives here, the list is no
  // longer shown, and without this check the same click would open it again.
  if (dismissGuard_.shouldSwallowOpen()) return;
  if (!popoverCloseListener_) {
    popoverCloseListener_ = std::make_shared<PopoverCloseListener>();
    popoverCloseListener_->owner = this;
    popoverCloseListener_->alive = needs_.alive;
  }
  // The popover gets a raw pointer; popoverCloseListener_ keeps the listener alive between
  // openings.
  popover_->setDelegate(popoverCloseListener_.get());

  // Must come before populate(). popoverClosed() leaves the searching state and query in place, so
  // without the reset the list would reopen on the old results.
  needs_.search.reset();

  auto& vc = *popoverVC_;
  vc.autoExpandPending = true;
  // The room is measured on the screen that holds the icon, with the main screen as the fallback.
  // If neither is found, contentRoom stays empty.
  std::optional<platform::Screen> screen;
  if (auto* window = from->window()) screen = window->screen();
  if (!screen) screen = platform::Screens::main();
  vc.contentRoom.reset();
  // A visible height of 900 gives a room of 900 - 26 - 8 = 866.
  if (screen) vc.contentRoom = screen->visibleFrame.height() - kRoomBelowBar - kRoomMargin;

  // Filled before the popover is shown, so it opens with its content in place. selectAccount and
  // the visibility handlers refill only when shown() is true, so they could not do this here.
  populate();

  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  popover_->show(anchor.rect, *anchor.view, platform::RectEdge::minY);

  if (auto* window = vc.view().window()) {
    const auto frame = window->frame();
    const auto shownOn = window->screen();
    DodiRerDiag::line("MAIL dropdown shown: content " + whole(popover_->contentSize().height) + " window " +
                      whole(frame.height()) + " at y " + whole(frame.minY()) + " visible " +
                      whole(shownOn ? std::optional(shownOn->visibleFrame.minY()) : std::nullopt) + ".." +
                      whole(shownOn ? std::optional(shownOn->visibleFrame.maxY()) : std::nullopt) + " room " +
                      whole(vc.contentRoom));
  }

  // Feeds the loaded messages of the signed-in accounts to the search corpus and to the known
  // senders, whatever the filter or folders leave out of the list.
  std::vector<Envelope> listed;
  for (const auto& ctx : needs_.accounts.activeContexts()) listed.insert(listed.end(), ctx.envelopes.begin(), ctx.envelopes.end());
  needs_.search.ingestIntoCorpus(listed);
  needs_.rememberInboxList(listed);

  // The view has to be loaded before its search field can take the focus, and the application is
  // activated first so that typing goes to that field.
  vc.loadViewIfNeeded();
  platform::SharedApplication::activateIgnoringOtherApps();
  if (auto* window = popover_->window()) window->makeFirstResponder(&vc.searchField());

  installOutsideClickMonitors(from);
  pinPopoverWindow();
}

// Watches mouse downs through two monitors: the global one for clicks that go to other
// applications, the local one for clicks in this one. An earlier monitor is removed before its
// successor is added, so repeated openings do not pile them up.
void MailDropDown::installOutsideClickMonitors(platform::StatusButton* button) {
  const auto clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  std::weak_ptr<bool> alive = needs_.alive;
  // Held weakly, because the button may go away while the monitors are still installed.
  platform::WeakRef<platform::StatusButton> anchor = button;
  auto dismiss = [this, anchor](const platform::Event& event) {
    // The list may have closed already while its close has not reached the delegate yet.
    if (!shown()) return;
    // Recorded before the close, so that openPopover can recognize the click that dismissed the
    // list.
    dismissGuard_.recordDismiss(anchor.get(), std::nullopt, platform::InputState::mouseLocation(), event.timestamp);
    popover_->close();
  };
  if (popoverMonitor_) platform::EventMonitor::remove(*popoverMonitor_);
  popoverMonitor_ = platform::EventMonitor::addGlobal(clicks, [alive, dismiss](const platform::Event& event) {
    if (alive.lock()) dismiss(event);
  });
  if (popoverLocalMonitor_) platform::EventMonitor::remove(*popoverLocalMonitor_);
  popoverLocalMonitor_ =
      platform::EventMonitor::addLocal(clicks, [this, alive, dismiss](const platform::Event& event) -> std::optional<platform::Event> {
        // Each path returns the event, so a click still reaches its target even when it closes the
        // list.
        if (!alive.lock()) return event;
        // The account menu can reach outside the popover's frame, and choosing an item there must
        // not count as an outside click.
        if (popoverVC_->isAccountMenuTracking()) return event;
        const auto* window = popover_->window();
        // Clicks inside the popover's frame keep it open. With no window to compare against, the
        // click counts as outside.
        if (!window || !AnchorDismissGuard::liesIn(platform::InputState::mouseLocation(), window->frame())) dismiss(event);
        return event;
      });
}

// Remembers the left edge the window opened at and puts the window back whenever it moves
// sideways. Vertical moves are accepted, since the origin is set with the current minY.
void MailDropDown::pinPopoverWindow() {
  auto* window = popover_->window();
  if (!window) return;
  popoverPinnedX_ = window->frame().minX();
  auto& center = platform::NotificationCenter::shared();
  if (popoverMoveObserver_) center.removeObserver(*popoverMoveObserver_);
  std::weak_ptr<bool> alive = needs_.alive;
  const auto number = static_cast<std::int64_t>(window->windowNumber());
  popoverMoveObserver_ =
      center.addObserver(platform::Window::kDidMoveNotification, [this, alive, number](const platform::Notification& note) {
        if (!alive.lock()) return;
        const auto it = note.userInfo.find("window");
        // The notification is posted for other windows too, so the window number picks out the
        // popover's.
        if (it == note.userInfo.end() || it->second.integerValue() != number) return;
        auto* window = popover_->window();
        if (!window || !shown() || !popoverPinnedX_) return;
        const auto frame = window->frame();
        // Pinned at 1200, a window at 1200.4 stays and one at 1203 goes back to 1200. The move
        // made here may be announced as well, but the difference is then within the tolerance, so
        // the correction does not repeat.
        if (std::abs(frame.minX() - *popoverPinnedX_) > kPinTolerance) {
          window->setFrameOrigin({*popoverPinnedX_, frame.minY()});
        }
      });
}

// May be called twice, as teardown and the delegate can both get here: each id is reset after its
// removal, so a second call finds nothing to remove.
void MailDropDown::removePopoverWatchers() {
  if (popoverMonitor_) platform::EventMonitor::remove(*popoverMonitor_);
  popoverMonitor_.reset();
  if (popoverLocalMonitor_) platform::EventMonitor::remove(*popoverLocalMonitor_);
  popoverLocalMonitor_.reset();
  if (popoverMoveObserver_) platform::NotificationCenter::shared().removeObserver(*popoverMoveObserver_);
  popoverMoveObserver_.reset();
  popoverPinnedX_.reset();
}

void MailDropDown::popoverDidClose() {
  removePopoverWatchers();
  needs_.search.popoverClosed();
}

// The order of the checks matters: without a sign-in the prompt wins even over a running search,
// and a running search wins over the account list.
void MailDropDown::populate() {
  auto& vc = *popoverVC_;
  std::weak_ptr<bool> alive = needs_.alive;
  if (needs_.accounts.state() != MailSignInState::signedIn) {
    // A status line counts against the first-run prompt: even with no accounts stored, its text is
    // shown with the "Sign In" button instead.
    const bool noAccounts = needs_.accounts.store().accounts().empty() && !needs_.accounts.statusLine();
    auto addAccountAction = [this, alive] {
      if (!alive.lock()) return;
      // The list closes before the account flow starts, so the two are not on screen together.
      popover_->close();
      needs_.accounts.addAccount();
    };
    if (noAccounts) {
      vc.showPrompt("Add a mail account to see your unread mail here.", "Add Account\u2026", addAccountAction);
    } else {
      vc.showPrompt(needs_.accounts.statusLine().value_or("You\u2019re signed out."), "Sign In", addAccountAction);
    }
    return;
  }
  // True means the search has taken charge of the view, even when it drew nothing, so the list
  // must not be drawn over it.
  if (needs_.search.showResultsIfSearching()) return;
  const auto filter = activeAccountFilter();
  // Rows name their account only when messages of several accounts can be mixed; under a filter
  // they all share one.
  const bool showAccount = !filter && needs_.accounts.folderContexts().size() >= 2;
  vc.showList(displayedEnvelopes(), showAccount, accountHeaderText(), accountFilterItems(), filter, reconnectRows(),
              needs_.lastChecked());
}

// With a filter the messages come from visibleContexts, otherwise from folderContexts. Only the
// unfiltered list is merged here, newest first; the stable sort keeps messages of equal date in
// account order.
std::vector<Envelope> MailDropDown::displayedEnvelopes() const {
  std::vector<Envelope> envelopes;
  if (const auto filter = activeAccountFilter()) {
    for (const auto& ctx : needs_.accounts.visibleContexts()) envelopes.insert(envelopes.end(), ctx.envelopes.begin(), ctx.envelopes.end());
    return MailFilter::envelopes(envelopes, filter);
  }
  for (const auto& ctx : needs_.accounts.folderContexts()) envelopes.insert(envelopes.end(), ctx.envelopes.begin(), ctx.envelopes.end());
  std::ranges::stable_sort(envelopes, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
  return envelopes;
}

// Falls back to no filter when fewer than two accounts are visible or the chosen one is not among
// them. selectedAccountId_ is not cleared, so the choice applies again once that account is back.
std::optional<std::string> MailDropDown::activeAccountFilter() const {
  const auto visible = needs_.accounts.visibleContexts();
  if (visible.size() < 2 || !selectedAccountId_) return std::nullopt;
  const bool known =
      std::ranges::any_of(visible, [&](const MailAccountContext& ctx) { return ctx.account.id() == *selectedAccountId_; });
  return known ? selectedAccountId_ : std::nullopt;
}

// With fewer than two visible accounts there is nothing to choose and the result is empty. The
// last value of an item tells whether it is switched on: with accounts a and b and only b hidden,
// "All Accounts" is false, a is true and b is false.
std::vector<AccountFilterItem> MailDropDown::accountFilterItems() const {
  const auto visible = needs_.accounts.visibleContexts();
  if (visible.size() < 2) return {};
  const auto hidden = AppSettings::shared().dropdownHiddenMailAccounts();
  const std::int64_t total = needs_.accounts.totalUnread();
  std::vector<AccountFilterItem> items;
  items.push_back({std::nullopt, "All Accounts \u00B7 " + std::to_string(total), "All Accounts", total, hidden.empty()});
  for (const auto& ctx : visible) {
    const auto id = ctx.account.id();
    const auto label = needs_.accounts.accountLabel(ctx.account);
    items.push_back({id, label + " \u00B7 " + std::to_string(ctx.unreadCount), label, ctx.unreadCount, !hidden.contains(id)});
  }
  return items;
}

// A total of 5 over three visible accounts gives "(5) 3 accounts". A single account shows its
// address instead, or "Mail" when the address is empty, and an outbox summary is appended if there
// is one.
std::string MailDropDown::accountHeaderText() const {
  const auto visible = needs_.accounts.visibleContexts();
  std::string text = "(" + std::to_string(needs_.accounts.totalUnread()) + ") ";
  if (visible.size() == 1) {
    const auto& email = visible.front().account.email;
    text += email.empty() ? "Mail" : email;
  } else {
    text += std::to_string(visible.size()) + " accounts";
  }
  if (const auto summary = needs_.outboxSummary()) text += " \u00B7 " + *summary;
  return text;
}

// Goes through sortedContexts, so an account that needs a new sign-in gets its row whatever the
// filter or folder choice.
std::vector<ReconnectRow> MailDropDown::reconnectRows() const {
  std::vector<Account> accounts;
  for (const auto& ctx : needs_.accounts.sortedContexts()) {
    if (ctx.account.needsReauth) accounts.push_back(ctx.account);
  }
  std::vector<ReconnectRow> rows;
  for (const auto& row : SettingsAccountRow::rows(accounts)) rows.push_back({row.id, row.label()});
  return rows;
}

bool MailDropDown::shown() const { return popover_ && popover_->isShown(); }

// An unchanged size returns early. Otherwise animation is off just for the size change, and the
// earlier setting is put back for later use.
void MailDropDown::onPopoverResize(platform::Size size) {
  const auto current = popover_->contentSize();
  if (current.width == size.width && current.height == size.height) return;
  const bool animates = popover_->animates();
  popover_->setAnimates(false);
  popover_->setContentSize(size);
  popover_->setAnimates(animates);
}

// No id leaves the set empty, which shows all accounts again. With {a} hidden, toggling a gives {}
// and toggling b gives {a, b}.
void MailDropDown::toggleAccountFolder(const std::optional<std::string>& id) {
  auto& settings = AppSettings::shared();
  std::set<std::string> hidden;
  if (id) {
    hidden = settings.dropdownHiddenMailAccounts();
    if (!hidden.erase(*id)) hidden.insert(*id);
  }
  // The store tells the visibility handler, which refills or defers.
  settings.setDropdownHiddenMailAccounts(hidden);
}

// The icon is updated at once, but refilling would replace the account items while their menu is
// open, so the refill waits for onAccountMenuClosed.
void MailDropDown::onMailAccountVisibilityChange() {
  needs_.updateIcon();
  if (popoverVC_ && popoverVC_->isAccountMenuTracking()) {
    pendingMenuFolderRefresh_ = true;
    return;
  }
  if (shown()) populate();
}

void MailDropDown::onAccountMenuClosed() {
  if (!pendingMenuFolderRefresh_) return;
  // Cleared even if the list is no longer shown; the next opening fills it anyway.
  pendingMenuFolderRefresh_ = false;
  if (shown()) populate();
}


}  // namespace mail
