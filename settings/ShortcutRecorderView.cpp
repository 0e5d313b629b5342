#include "settings/ShortcutRecorderView.h"

#include "platform/Event.h"
#include "platform/WeakRef.h"

#include <map>

ShortcutRecorderView::ShortcutRecorderView(int keyCode, int modifiers)
    : platform::Button(describe(keyCode, modifiers)), keyCode_(keyCode), modifiers_(modifiers) {
  setBezelStyle(platform::BezelStyle::rounded);
  setButtonType(platform::ButtonType::momentaryPushIn);
  setFixedWidth(kWidth);
  setAction([this] { toggleRecording(); });
}

ShortcutRecorderView::~ShortcutRecorderView() {
  if (monitor_) platform::EventMonitor::remove(*monitor_);
}

void ShortcutRecorderView::toggleRecording() {
  if (recording_) {
    stop();
    return;
  }
  recording_ = true;
  setTitle(kRecordingTitle);
  platform::WeakRef<ShortcutRecorderView> weak(this);
  monitor_ = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown),
      [weak](const platform::Event& event) -> std::optional<platform::Event> {
        ShortcutRecorderView* self = weak.get();
        if (!self) return event;
        self->handleKeyDown(event);
        // Every key is ours while recording, the ignored ones too.
        return std::nullopt;
      });
}

void ShortcutRecorderView::handleKeyDown(const platform::Event& event) {
  if (!recording_) return;
  if (event.keyCode == kEscapeKeyCode) {
    stop();
    return;
  }
  const int masked = static_cast<int>(event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand);
  if (masked == 0) return;
  keyCode_ = event.keyCode;
  modifiers_ = masked;
  if (onChange) onChange(keyCode_, modifiers_);
  stop();
}

void ShortcutRecorderView::stop() {
  recording_ = false;
  if (monitor_) {
    platform::EventMonitor::remove(*monitor_);
    monitor_.reset();
  }
  setTitle(describe(keyCode_, modifiers_));
}

std::string ShortcutRecorderView::describe(int keyCode, int modifiers) {
  std::string text;
  const auto held = static_cast<std::uint64_t>(modifiers);
  if (held & platform::ModifierFlag::control) text += "⌃";
  if (held & platform::ModifierFlag::option) text += "⌥";
  if (held & platform::ModifierFlag::shift) text += "⇧";
  if (held & platform::ModifierFlag::command) text += "⌘";
  return text + keyName(keyCode);
}

std::string ShortcutRecorderView::keyName(int keyCode) {
  static const std::map<int, std::string> names = {
      {0, "A"},   {1, "S"},   {2, "D"},   {3, "F"},   {4, "H"},      {5, "G"},   {6, "Z"},   {7, "X"},   {8, "C"},
      {9, "V"},   {11, "B"},  {12, "Q"},  {13, "W"},  {14, "E"},     {15, "R"},  {16, "Y"},  {17, "T"},  {31, "O"},
      {32, "U"},  {34, "I"},  {35, "P"},  {37, "L"},  {38, "J"},     {40, "K"},  {45, "N"},  {46, "M"},  {18, "1"},
      {19, "2"},  {20, "3"},  {21, "4"},  {23, "5"},  {22, "6"},     {26, "7"},  {28, "8"},  {25, "9"},  {29, "0"},
      {36, "↩"},  {48, "⇥"},  {49, "Space"}, {51, "⌫"}, {53, "⎋"}, {123, "←"}, {124, "→"}, {125, "↓"}, {126, "↑"},
  };
  const auto found = names.find(keyCode);
  return found != names.end() ? found->second : "Key " + std::to_string(keyCode);
}
