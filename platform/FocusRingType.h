#pragma once

namespace platform {

// How a view shows that it has the keyboard, as the system's views do: `defaultType` draws the
// view's own ring (a text field's is the ring round its frame), `none` draws no ring, and
// `exterior` draws the ring round the frame. A view's drawing is clipped to its frame here, so
// the ring round the frame is drawn just inside it.
enum class FocusRingType { defaultType, none, exterior };

}  // namespace platform
