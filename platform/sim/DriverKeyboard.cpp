// The simulated keyboard: hardware presses, the keyboard's permissions and states, and the
// focused text of other applications with the sample editor that shows one.

#include "platform/Canvas.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/UsKeyboardLayout.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

using platform::EventType;

// The Carbon modifier mask a hot key is registered with, for the flags held.
std::uint32_t carbonModifiers(std::uint64_t flags) {
  std::uint32_t mask = 0;
  if (flags & platform::ModifierFlag::command) mask |= 0x100;
  if (flags & platform::ModifierFlag::shift) mask |= 0x200;
  if (flags & platform::ModifierFlag::option) mask |= 0x800;
  if (flags & platform::ModifierFlag::control) mask |= 0x1000;
  return mask;
}

// The flags the keyboard itself adds to a key: the arrows are keypad and fn keys, the other
// navigation keys fn keys, as the system reports them.
std::uint64_t keyboardFlags(std::uint16_t keyCode) {
  using namespace platform::KeyCode;
  switch (keyCode) {
    case leftArrow: case rightArrow: case downArrow: case upArrow:
      return platform::ModifierFlag::function | platform::ModifierFlag::numericPad;
    case home: case end: case pageUp: case pageDown: case forwardDelete:
      return platform::ModifierFlag::function;
    default:
      return 0;
  }
}

void submitKey(Desktop& desktop, EventType type, std::uint16_t keyCode, std::uint64_t flags, bool repeat,
               const std::string& characters, const std::string& ignoringModifiers) {
  platform::SystemEvent event;
  event.type = static_cast<std::uint32_t>(type);
  event.location = desktop.pointer();
  event.flags = flags;
  event.keyCode = keyCode;
  event.autorepeat = repeat;
  event.characters = characters;
  event.charactersIgnoringModifiers = ignoringModifiers;
  InputWorld::shared().submit(std::move(event), EventOrigin::hardware);
}

// The sample editor's title bar, as the system draws a titled window's: rounded top corners, the
// three buttons (grey while another application is in front) and a regular-weight centred title.
void drawEditorTitleBar(platform::Canvas& canvas, platform::Size size, bool active) {
  constexpr double kTitleBarHeight = 28;
  canvas.fillRect(platform::Rect::make(0, 0, size.width, kTitleBarHeight), platform::Color::rgb(232, 232, 232));
  canvas.fillRect(platform::Rect::make(0, kTitleBarHeight - 1, size.width, 1), platform::Color::black(0.1));
  const platform::Color lights[] = {platform::Color::rgb(255, 95, 87), platform::Color::rgb(254, 188, 46),
                                    platform::Color::rgb(40, 200, 64)};
  for (int button = 0; button < 3; ++button) {
    const platform::Rect circle = platform::Rect::make(8 + 20.0 * button, kTitleBarHeight / 2 - 6, 12, 12);
    canvas.fillOval(circle, active ? lights[button] : platform::Color::rgb(205, 205, 205));
    canvas.strokeArc(platform::Point{circle.midX(), circle.midY()}, 5.75, 0, 2 * 3.14159265358979323846,
                     platform::Color::black(0.12), 0.5, false);
  }
  const platform::Font titleFont{13, platform::FontWeight::regular};
  const double titleWidth = platform::Canvas::measureText("Editor", titleFont).width;
  canvas.drawText("Editor", platform::Point{(size.width - titleWidth) / 2, 18.5}, titleFont,
                  active ? platform::Color::black(0.85) : platform::Color::black(0.45));
}

// The sample editor's window: its text in lines and, while it is in front, a caret bar where it
// stands (a window that is not key shows no insertion point).
platform::ImageRef drawEditor(pid_t pid, platform::Size size, double scale, bool active) {
  const int width = static_cast<int>(std::ceil(size.width * scale));
  const int height = static_cast<int>(std::ceil(size.height * scale));
  platform::Canvas canvas(width, height, scale);
  constexpr double kCornerRadius = 10;
  canvas.clipRoundedRect(platform::Rect::make(0, 0, size.width, size.height + kCornerRadius), kCornerRadius);
  canvas.fillRect(platform::Rect::make(0, 0, size.width, size.height), platform::Color::white());
  drawEditorTitleBar(canvas, size, active);
  const platform::Font font{15, platform::FontWeight::regular};
  const auto& texts = InputWorld::shared().keyboard().focusedTexts;
  const auto found = texts.find(pid);
  if (found == texts.end()) return canvas.finish();
  const FocusedText& focused = found->second;
  constexpr double kLeft = 16;
  constexpr double kTop = 44;
  constexpr double kLineHeight = 22;
  const std::string& text = focused.text;
  std::size_t lineStart = 0;
  int line = 0;
  for (;;) {
    const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    const std::string_view shown(text.data() + lineStart, lineEnd - lineStart);
    const double baseline = kTop + line * kLineHeight + 15;
    canvas.drawText(shown, platform::Point{kLeft, baseline}, font, platform::Color::black());
    if (active && focused.caret >= lineStart && focused.caret <= lineEnd) {
      const std::string_view before(text.data() + lineStart, focused.caret - lineStart);
      const double x = kLeft + platform::Canvas::measureText(before, font).width;
      canvas.fillRect(platform::Rect::make(x, baseline - 15, 1.5, 19), platform::Color::rgb(0, 102, 221));
    }
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
    ++line;
  }
  return canvas.finish();
}

}  // namespace

void Driver::pressKey(std::uint16_t keyCode, std::uint64_t flags, bool repeat, std::optional<std::string> characters) {
  const HotKeyWorld& hotKeys = desktop_.hotKeys();
  const HotKeyWorld::Combination combination{keyCode, carbonModifiers(flags)};
  const bool registered = std::any_of(hotKeys.registrations.begin(), hotKeys.registrations.end(),
                                      [&](const auto& entry) { return entry.second.combination == combination; });
  if (registered) {
    pressHotKey(combination.first, combination.second);
    return;
  }
  const std::uint64_t latched = InputWorld::shared().keyboard().capsLock ? platform::ModifierFlag::capsLock : 0;
  const std::string typed = characters.value_or(UsKeyboardLayout::charactersFor(keyCode, flags | latched));
  const std::string ignoring = UsKeyboardLayout::charactersIgnoringModifiers(keyCode, flags | latched, typed);
  const std::uint64_t pressed = flags | keyboardFlags(keyCode);
  submitKey(desktop_, EventType::keyDown, keyCode, pressed, repeat, typed, ignoring);
  if (!repeat) submitKey(desktop_, EventType::keyUp, keyCode, pressed, false, typed, ignoring);
}

void Driver::typeText(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    for (const auto& stroke : UsKeyboardLayout::strokesFor(text.substr(at, end - at))) {
      pressKey(stroke.keyCode, stroke.flags, false, stroke.characters);
    }
    at = end;
  }
}

void Driver::setCapsLock(bool on) {
  constexpr std::uint16_t kCapsLockKey = 57;
  InputWorld::shared().keyboard().capsLock = on;
  submitKey(desktop_, EventType::flagsChanged, kCapsLockKey, 0, false, "", "");
}

void Driver::setInputMonitoring(platform::InputMonitoring::Access access) {
  InputWorld::shared().keyboard().inputMonitoring = access;
}

void Driver::letKeyTapsThroughWithoutAccess(bool on) { InputWorld::shared().keyboard().listenTapsWithoutAccess = on; }

void Driver::setSecureInput(bool on) { InputWorld::shared().keyboard().secureInput = on; }

void Driver::selectInputSource(platform::KeyboardInputSource::Kind kind) {
  InputWorld::shared().keyboard().inputSource = kind;
  platform::DistributedCenter::shared().post(
      platform::Notification{platform::KeyboardInputSource::kSelectedKeyboardInputSourceChangedNotification,
                             "com.apple.TextInputMenuAgent", {}});
}

void Driver::setFocusedText(pid_t pid, const std::string& text, std::optional<std::size_t> caret) {
  FocusedText focused{text, text.size()};
  if (caret) focused.placeCaret(*caret);
  InputWorld::shared().keyboard().focusedTexts[pid] = std::move(focused);
}

const FocusedText* Driver::focusedText(pid_t pid) const {
  const auto& texts = InputWorld::shared().keyboard().focusedTexts;
  const auto found = texts.find(pid);
  return found == texts.end() ? nullptr : &found->second;
}

pid_t Driver::launchEditor() {
  const pid_t pid = launchApp("org.quorvel.sample-editor", "Editor");
  setFocusedText(pid, "");
  platform::Rect bounds = platform::Rect::make(160, 140, 560, 300);
  if (!desktop_.displays().empty()) {
    const platform::Rect screen = desktop_.displays().front().frame;
    bounds = platform::Rect::make(screen.minX() + 80, screen.minY() + 120, 560, 300);
  }
  const std::uint32_t number = addAppWindow(pid, bounds, 0, 1, "Untitled");
  {
    const auto held = desktop_.lock();
    for (SimWindow& window : desktop_.windows()) {
      if (window.number != number) continue;
      const platform::Size size = bounds.size;
      window.titledShadow = true;
      window.draw = [pid, size, &desktop = desktop_](double scale) {
        const auto held = desktop.lock();
        return drawEditor(pid, size, scale, desktop.frontmostPid() == pid);
      };
    }
  }
  bringToFront(pid);
  return pid;
}

}  // namespace sim
