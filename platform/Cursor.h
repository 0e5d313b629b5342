#pragma once

namespace platform {

// The system's standard cursors that a view can ask for over a rectangle of itself.
enum class Cursor { arrow, iBeam, pointingHand };

// The name the system gives the cursor ("arrow", "IBeam", "pointingHand").
constexpr const char* cursorName(Cursor cursor) {
  switch (cursor) {
    case Cursor::arrow: return "arrow";
    case Cursor::iBeam: return "IBeam";
    case Cursor::pointingHand: return "pointingHand";
  }
  return "arrow";
}

}  // namespace platform
