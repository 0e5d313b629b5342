#pragma once

#include "platform/Button.h"
#include "platform/EventMonitor.h"

#include <functional>
#include <optional>
#include <string>

// A hot-key button that reads like ⇧⌘V; a click turns it into a recorder and the next key
// press with Shift, Control, Option or Command becomes the new combination.
class ShortcutRecorderView : public platform::Button {
 public:
  static constexpr double kWidth = 150;
  static constexpr int kEscapeKeyCode = 53;
  static constexpr const char* kRecordingTitle = "Type Shortcut…";

  ShortcutRecorderView(int keyCode, int modifiers);
  ~ShortcutRecorderView() override;

  // Called with each recorded combination, after it is shown and before recording stops.
  std::function<void(int keyCode, int modifiers)> onChange;

  int keyCode() const { return keyCode_; }
  int modifiers() const { return modifiers_; }
  bool isRecording() const { return recording_; }
  void toggleRecording();

  // ⌃⌥⇧⌘ as set, then the key's name.
  static std::string describe(int keyCode, int modifiers);

 private:
  static std::string keyName(int keyCode);
  void stop();
  void handleKeyDown(const platform::Event& event);

  int keyCode_;
  int modifiers_;
  bool recording_ = false;
  std::optional<platform::EventMonitor::Token> monitor_;
};
