/*
 * Watches key presses and clicks through a listen-only event tap and replaces a typed keyword with
 * its snippet. The tap calls handle, which feeds the buffer, asks TextExpansion::match about it
 * and defers the typing to a later main-queue turn. There expand either types at once or opens a
 * fill-in panel, whose answer travels through finishFillIn and waitForPrevious to applyExpansion.
 * inputSeq_ counts user input, so a deferred step can tell that something was pressed since and
 * give up. Deferred blocks also carry a weak token from alive() and test it before they touch the
 * object.
 */
#include "expansion/TextExpansionController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/UnicodeText.h"
#include "expansion/TextExpansionFillPanel.h"
#include "expansion/TextExpansionLiveValues.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/InputMonitoring.h"
#include "platform/KeyboardInputSource.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureInput.h"
#include "platform/SharedApplication.h"
#include "platform/SystemEvents.h"
#include "platform/SystemLog.h"
#include "platform/ThreadRunLoop.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace {

using platform::EventType;
using platform::SystemEvent;

// Carried in the source-user-data field of every event the engine posts.
constexpr std::int64_t kOwnEventMarker = 0x51E7'7A4F'0C0D'E5A1;

// Clicks are watched because they can move the caret, which makes the buffered characters useless
// for matching.
constexpr platform::EventMask kTapMask = platform::eventMask(EventType::leftMouseDown) |
                                         platform::eventMask(EventType::rightMouseDown) |
                                         platform::eventMask(EventType::keyDown);
constexpr platform::EventMask kProbeMask = platform::eventMask(EventType::keyDown);

// Left-arrow presses carry exactly these flags, as a real arrow key does.
constexpr std::uint64_t kArrowFlags = platform::ModifierFlag::function | platform::ModifierFlag::numericPad;
// Together with Delete these erase more than one character, so the buffer cannot follow and is
// cleared.
constexpr std::uint64_t kCommandOrOption = platform::ModifierFlag::command | platform::ModifierFlag::option;
// Presses with these are shortcuts rather than text. Option is left out because on a Mac it types
// characters of its own.
constexpr std::uint64_t kCommandOrControl = platform::ModifierFlag::command | platform::ModifierFlag::control;

constexpr int kChunkUnits = 16;
constexpr double kActivationWait = 0.05;
// The first check comes after one wait and the last after 30, so the previous application gets 30
// × 0.05 = 1.5 seconds to come back to the front.
constexpr int kMostActivationWaits = 30;
constexpr double kQuietBeforeTyping = 0.1;

// Both flags belong to the process, not to one controller, because static methods read them. They
// have no lock and rely on the main-thread rule of the class.
bool gEngineActive = false;
bool gListenTapProven = false;

const platform::SystemLog& log() {
  static const platform::SystemLog log(platform::kLogSubsystem, "textExpansion");
  return log;
}

// Keys that end a stretch of typing: Return, Tab, Escape, keypad Enter, Home, Page Up,
// Forward Delete, End, Page Down and the four arrows.
bool isResetKey(std::uint16_t keyCode) {
  using namespace platform::KeyCode;
  static constexpr std::uint16_t kResetKeys[] = {returnKey, tab,      escape,    keypadEnter, home,      pageUp,  forwardDelete,
                                                 end,       pageDown, leftArrow, rightArrow,  downArrow, upArrow};
  return std::ranges::find(kResetKeys, keyCode) != std::end(kResetKeys);
}

// Function and arrow keys come as characters in the private-use range U+F700…U+F8FF.
bool isPrintable(const std::string& character) {
  const std::u32string scalars = UnicodeText::scalars(character);
  // One control or private-use scalar is enough to reject the whole character, and an empty string
  // is rejected too.
  return !scalars.empty() && std::ranges::all_of(scalars, [](char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0xF700 && c <= 0xF8FF);
  });
}

std::u16string utf16(const std::string& text) {
  std::u16string units;
  for (const char32_t c : UnicodeText::scalars(text)) {
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      // Splits a scalar above U+FFFF into a surrogate pair: U+1F600 gives v = 0xF600, hence 0xD800
      // + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      const char32_t v = c - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return units;
}

SystemEvent* textExpansionTapCallback(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  if (userInfo == nullptr || event == nullptr) return event;
  // userInfo is the controller pointer that start passed when it made the tap.
  static_cast<TextExpansionController*>(userInfo)->handle(type, *event);
  return event;
}

// The probe tap needs a callback; this one hands the event back unchanged.
SystemEvent* passThrough(platform::EventTapProxy, std::uint32_t, SystemEvent* event, void*) { return event; }

// The snippet text of a match: under the delimiter policy without the delimiter typed after it.
std::string bodyOf(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy) {
  // Under the other policies insert is the bare snippet text. Under the delimiter policy match
  // added one character at the end, which is taken off here so that fields are looked for in the
  // snippet alone.
  if (policy != TextExpansion::TriggerPolicy::delimiter || match.insert.empty()) return match.insert;
  auto characters = UnicodeText::characters(match.insert);
  characters.pop_back();
  return UnicodeText::join(characters, "");
}

std::optional<pid_t> frontmostPid() {
  const auto front = platform::Workspace::frontmostApplication();
  if (!front) return std::nullopt;
  return front->processIdentifier;
}

}  // namespace

TextExpansionController::TextExpansionController() = default;

// Tears down while the members still exist. Blocks still queued afterwards find alive_ expired and
// do nothing.
TextExpansionController::~TextExpansionController() { tearDown(); }

bool TextExpansionController::engineActive() { return gEngineActive; }

void TextExpansionController::resetProcessStateForTesting() {
  gEngineActive = false;
  gListenTapProven = false;
}

// Asks in order of cost: the system's answer or an earlier proof first, then a trial tap. The
// trial is made only when Accessibility is granted, and a success is remembered, so later calls
// make no further tap.
bool TextExpansionController::hasInputMonitoring() {
  if (platform::InputMonitoring::checkListenAccess() == platform::InputMonitoring::Access::granted || gListenTapProven) {
    return true;
  }
  if (!platform::Accessibility::isProcessTrusted()) return false;
  auto probe = platform::EventTap::create(platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
                                          platform::EventTapOptions::listenOnly, kProbeMask, passThrough, nullptr);
  if (!probe) return false;
  // The probe only had to be creatable, so it is closed at once and never joins a run loop.
  probe->invalidate();
  gListenTapProven = true;
  DodiRerDiag::line("TEXTEXP Input Monitoring read no, a listen tap was made - counted as granted (board GL)");
  return true;
}

void TextExpansionController::start() {
  ++starts_;
  // A second call while the tap exists changes nothing but the count; the keywords are not read
  // again here.
  if (eventTap_) return;
  // These three are refreshed before the permission checks, so they are current even when the
  // engine stays stopped.
  refreshInputSource();
  refreshFrontmost();
  cachedKeywords = keywordProvider ? keywordProvider() : TextExpansion::KeywordMap{};
  if (!platform::Accessibility::isProcessTrusted()) {
    log().notice("Tarnfold text-expansion: Accessibility not granted — engine inactive.");
    return;
  }
  if (!hasInputMonitoring()) {
    log().notice("Tarnfold text-expansion: Input Monitoring not granted — engine inactive.");
    return;
  }
  // The tap keeps a bare pointer to this object, so tearDown has to invalidate it before the
  // object goes. Being listen-only it cannot hold a key press back: the keyword reaches the
  // application and must be erased afterwards.
  eventTap_ = platform::EventTap::create(platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
                                         platform::EventTapOptions::listenOnly, kTapMask, textExpansionTapCallback, this);
  if (!eventTap_) {
    log().notice(
        "Tarnfold text-expansion: CGEvent.tapCreate returned nil — engine inactive (grant Input Monitoring in System "
        "Settings → Privacy & Security).");
    return;
  }
  gEngineActive = true;
  runLoopSource_ = eventTap_->createRunLoopSource();
  // The main run loop brings the callbacks to the main thread, and the common modes keep them
  // coming while a menu or a drag runs its own loop.
  if (runLoopSource_) platform::ThreadRunLoop::main()->addSource(*runLoopSource_, platform::RunLoopMode::common);
  eventTap_->enable(true);

  // The observers capture this as a bare pointer and test the weak token before they use it.
  const auto weak = alive();
  const auto token = platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidActivateApplicationNotification, [this, weak](const platform::Notification&) {
        if (weak.expired()) return;
        refreshFrontmost();
        // Characters typed in the application left behind must not join with those typed in the
        // new one to form a keyword.
        buffer_.reset();
      });
  observers_.push_back({Observer::Centre::local, token});
  const auto sourceToken = platform::DistributedCenter::shared().addObserver(
      platform::KeyboardInputSource::kSelectedKeyboardInputSourceChangedNotification,
      [this, weak](const platform::Notification&) {
        if (!weak.expired()) refreshInputSource();
      });
  observers_.push_back({Observer::Centre::distributed, sourceToken});
  log().notice("Tarnfold text-expansion: engine active.");
}

// Can be called repeatedly or without a successful start, since each part is tested first. The
// source leaves the run loop before its tap is invalidated.
void TextExpansionController::tearDown() {
  if (runLoopSource_) {
    platform::ThreadRunLoop::main()->removeSource(*runLoopSource_);
    runLoopSource_.reset();
  }
  if (eventTap_) {
    eventTap_->enable(false);
    eventTap_->invalidate();
    eventTap_.reset();
    // Cleared only if this object held a tap, so destroying a controller that never started does
    // not mark another one as stopped.
    gEngineActive = false;
  }
  // Each token belongs to the centre that gave it; another centre may use the same number.
  for (const Observer& observer : observers_) {
    if (observer.centre == Observer::Centre::local) {
      platform::NotificationCenter::shared().removeObserver(observer.token);
    } else {
      platform::DistributedCenter::shared().removeObserver(observer.token);
    }
  }
  observers_.clear();
  buffer_.reset();
  if (fillPanel_ && !fillPanel_->isFinished()) fillPanel_->abandon();
}

void TextExpansionController::refreshInputSource() {
  using Kind = platform::KeyboardInputSource::Kind;
  const Kind kind = platform::KeyboardInputSource::currentKind();
  // For other kinds handle clears the buffer instead of matching. Kind::none counts as expandable,
  // so a missing kind does not switch the engine off.
  inputSourceIsExpandable_ = kind == Kind::keyboardLayout || kind == Kind::none;
}

void TextExpansionController::refreshFrontmost() {
  const auto front = platform::Workspace::frontmostApplication();
  const std::optional<std::string> frontIdentifier = front ? front->bundleIdentifier : std::nullopt;
  // With no application in front this is false, so typing is still matched.
  frontmostIsSelf_ = front.has_value() && frontIdentifier == platform::Bundle::main().identifier();
}

void TextExpansionController::handle(std::uint32_t type, const SystemEvent& event) {
  // The system switches a tap off when its callback is slow or on certain user input, and reports
  // that through the type. Without enabling it again no further keys would arrive.
  if (type == platform::kEventTapDisabledByTimeout || type == platform::kEventTapDisabledByUserInput) {
    if (eventTap_) eventTap_->enable(true);
    return;
  }
  // Tested before the counter and the buffer, so the engine's own typing can neither trigger
  // another keyword nor cancel a pending expansion as if the user had pressed something.
  if (event.integerValueField(SystemEvent::kSourceUserData) == kOwnEventMarker) return;
  // While the panel is open, what is typed belongs to its fields. It returns before the counter,
  // so filling in does not count as input either.
  if (fillPanel_) {
    buffer_.reset();
    return;
  }
  // Counted ahead of the filters below, so a key that adds nothing to the buffer, such as an
  // arrow, still cancels a pending expansion.
  ++inputSeq_;
  if (type == static_cast<std::uint32_t>(EventType::leftMouseDown) ||
      type == static_cast<std::uint32_t>(EventType::rightMouseDown)) {
    buffer_.reset();
    return;
  }
  if (type != static_cast<std::uint32_t>(EventType::keyDown)) return;
  // Nothing is kept while the program itself is in front, while secure input is on, as in password
  // fields, or with an unsuitable input source.
  if (frontmostIsSelf_ || platform::SecureInput::isSecureEventInputEnabled() || !inputSourceIsExpandable_) {
    buffer_.reset();
    return;
  }

  const std::uint64_t flags = event.flags;
  const auto keyCode = static_cast<std::uint16_t>(event.integerValueField(SystemEvent::kKeyboardEventKeycode));
  const bool repeating = event.integerValueField(SystemEvent::kKeyboardEventAutorepeat) != 0;
  if (keyCode == platform::KeyCode::deleteKey) {
    // A plain single Delete removes one character, which popLast mirrors. A held or modified one
    // may remove more, so the buffer starts over.
    if (!repeating && (flags & kCommandOrOption) == 0) {
      buffer_.popLast();
    } else {
      buffer_.reset();
    }
    return;
  }
  if (repeating) return;
  if ((flags & kCommandOrControl) != 0 || isResetKey(keyCode)) {
    buffer_.reset();
    return;
  }

  const auto made = platform::SystemEvents::applicationEvent(event);
  if (!made || made->characters.empty()) return;  // a dead key types nothing yet
  // One press can yield several characters; each becomes its own entry, as the matching counts
  // entries.
  for (std::string& character : UnicodeText::characters(made->characters)) {
    if (isPrintable(character)) buffer_.append(std::move(character));
  }

  if (cachedKeywords.empty() || buffer_.chars.empty()) return;
  const TextExpansion::TriggerPolicy policy = AppSettings::shared().textExpansionPolicy();
  const auto match = TextExpansion::match(policy, buffer_.chars, cachedKeywords);
  if (!match) return;
  // Keeps the erasing within what was typed since the last reset. It has to be read before the
  // reset below, which sets that count to 0.
  const int clampedDelete = std::min(buffer_.typedSinceReset, match->deleteCount);
  const std::int64_t seq = inputSeq_;
  buffer_.reset();
  (void)platform::MainQueue::async([this, weak = alive(), match = *match, policy, clampedDelete, seq] {
    // Runs after the tap's callback has returned. Any press or click in between means the caret
    // may no longer stand right after the keyword, so nothing is erased.
    if (weak.expired() || inputSeq_ != seq) return;
    expand(match, policy, clampedDelete);
  });
}

void TextExpansionController::expand(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy,
                                     int deleteCount) {
  const std::string body = bodyOf(match, policy);
  const auto names = TextExpansion::fieldNames(body);
  if (names.empty()) {
    // Without fields there is nothing to ask, so the live values are worked out from an empty set
    // of answers.
    const auto values = TextExpansion::liveValues(body, {});
    applyExpansion(TextExpansion::edit(match, policy, deleteCount, values));
    return;
  }
  if (fillPanel_) return;  // one panel at a time; this keyword stays as typed
  // Read before the panel is shown, so it names the application in which the keyword was typed.
  const std::optional<int> previous = frontmostPid();
  fillPanel_ = std::make_shared<TextExpansionFillPanel>(
      names, [this, weak = alive(), match, policy, deleteCount, previous](std::optional<std::map<std::string, std::string>> values) {
        if (weak.expired()) return;
        finishFillIn(match, policy, deleteCount, previous, std::move(values));
      });
  fillPanel_->show();
}

// Without values the focus still goes back to the previous application, but the keyword stays as
// typed. Moving fillPanel_ out also lets handle count and buffer input again from here on.
void TextExpansionController::finishFillIn(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy,
                                           int deleteCount, std::optional<int> previous,
                                           std::optional<std::map<std::string, std::string>> values) {
  // The panel is finishing inside its own call: let it go on a later turn.
  (void)platform::MainQueue::async([done = std::move(fillPanel_)] {});
  if (previous) {
    // Activation on macOS is cooperative: the active application gives way first, and then the
    // request for the other one can take effect.
    platform::SharedApplication::yieldActivation(*previous);
    (void)platform::Workspace::activate(*previous, platform::Workspace::ActivationOptions::none);
  }
  if (!values) return;
  (void)platform::MainQueue::asyncAfter(kActivationWait, [this, weak = alive(), match, policy, deleteCount, previous,
                                                          values = std::move(*values)] {
    if (weak.expired()) return;
    waitForPrevious(match, policy, deleteCount, previous, values, 1);
  });
}

void TextExpansionController::waitForPrevious(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy,
                                              int deleteCount, std::optional<int> previous,
                                              std::map<std::string, std::string> values, int waits) {
  // With no application recorded there is nothing to wait for, so it counts as active.
  const bool previousActive = !previous || frontmostPid() == previous;
  if (!previousActive && waits < kMostActivationWaits) {
    (void)platform::MainQueue::asyncAfter(kActivationWait, [this, weak = alive(), match, policy, deleteCount, previous,
                                                            values = std::move(values), waits] {
      if (!weak.expired()) waitForPrevious(match, policy, deleteCount, previous, values, waits + 1);
    });
    return;
  }
  if (!previousActive) return;  // it never came back: type nothing
  // Taken only now, so input during the panel or the waiting does not matter, while any press or
  // click in the next 0.1 seconds cancels the typing.
  const std::int64_t seq = inputSeq_;
  (void)platform::MainQueue::asyncAfter(kQuietBeforeTyping, [this, weak = alive(), match, policy, deleteCount, seq,
                                                             values = std::move(values)] {
    // A missing tap means tearDown ran during the pause, although the object itself still lives.
    if (weak.expired() || !eventTap_ || inputSeq_ != seq) return;
    const std::string body = bodyOf(match, policy);
    // The live values are worked out at the moment of typing, not when the panel opened.
    applyExpansion(TextExpansion::edit(match, policy, deleteCount, TextExpansion::liveValues(body, values)));
  });
}

// Posts the edit as key events in a fixed order: erase the keyword, type the text, then step the
// caret back. The later steps count from where the earlier ones leave the caret.
void TextExpansionController::applyExpansion(const TextExpansion::Edit& edit) {
  if (edit.deleteCount < 1 && edit.insert.empty()) return;
  const auto source = platform::EventSource::create(platform::EventSourceStateID::combinedSessionState);
  const auto post = [&](std::uint16_t keyCode, bool keyDown, const std::u16string& text, std::optional<std::uint64_t> flags) {
    auto event = platform::EventSource::createKeyboardEvent(source.get(), keyCode, keyDown);
    if (!event) return;  // skipped; the others still go
    event->unicodeString = text;
    // Without given flags the event keeps those it was created with; the arrows need theirs set.
    if (flags) event->flags = *flags;
    // Must be set before posting, as handle knows the engine's events by this field alone.
    event->setIntegerValueField(SystemEvent::kSourceUserData, kOwnEventMarker);
    platform::SystemEvents::post(platform::EventTapLocation::annotatedSession, *event);
  };
  for (int i = 0; i < edit.deleteCount; ++i) {
    post(platform::KeyCode::deleteKey, true, {}, std::nullopt);
    post(platform::KeyCode::deleteKey, false, {}, std::nullopt);
  }
  for (const std::string& chunk : TextExpansion::unicodeChunks(edit.insert, kChunkUnits)) {
    const std::u16string units = utf16(chunk);
    // The key code is only a carrier: the attached string is what gets typed, so the text does not
    // depend on the keyboard layout.
    post(platform::KeyCode::a, true, units, std::nullopt);
    post(platform::KeyCode::a, false, units, std::nullopt);
  }
  // Runs after the whole text is in, moving left by one press for each step of cursorBack.
  for (int i = 0; i < edit.cursorBack; ++i) {
    post(platform::KeyCode::leftArrow, true, {}, kArrowFlags);
    post(platform::KeyCode::leftArrow, false, {}, kArrowFlags);
  }
}
