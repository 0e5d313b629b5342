#pragma once

namespace platform {

// The keyboard input source the user selected.
namespace KeyboardInputSource {
// A plain keyboard layout, an input method (one that composes text in a window of its own),
// one of an input method's modes, or no source at all.
enum class Kind { keyboardLayout, inputMethod, inputMode, none };
Kind currentKind();
// Posted on the distributed centre when the user selects another keyboard input source.
inline constexpr const char* kSelectedKeyboardInputSourceChangedNotification =
    "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";
}  // namespace KeyboardInputSource

}  // namespace platform
