#pragma once

#include <string>

// A picture taken from the pasteboard: PNG bytes and their size as "W×H".
struct ClipboardCapturedImage {
  std::string png;
  std::string size;
};

namespace ClipboardCaptureLogic {
// One copied picture may not make us hold more than this many pixels (16,384 × 16,384 still fits).
inline constexpr long long kMaxPixels = 1LL << 28;
// Width and height joined by the multiplication sign: "1280×800".
std::string sizeText(int width, int height);
}  // namespace ClipboardCaptureLogic
