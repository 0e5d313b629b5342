#include "clipboard/ClipboardController.h"

#include "platform/Bundle.h"
#include "platform/Image.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/posix/PngCodec.h"
#include "platform/posix/TiffCodec.h"

namespace {

std::optional<ClipboardCapturedImage> asPng(const platform::Image& image) {
  if (static_cast<long long>(image.width()) * image.height() > ClipboardCaptureLogic::kMaxPixels) return std::nullopt;
  auto png = platform::PngCodec::encode(image);
  if (!png) return std::nullopt;
  return ClipboardCapturedImage{std::move(*png), ClipboardCaptureLogic::sizeText(image.width(), image.height())};
}

}  // namespace

std::optional<std::vector<std::string>> ClipboardController::fileURLs(const platform::Pasteboard& pasteboard) {
  return pasteboard.fileURLs();
}

std::optional<ClipboardCapturedImage> ClipboardController::capturedImage(const platform::Pasteboard& pasteboard) {
  using platform::Pasteboard;
  // PNG data is kept as given: it is read through only to prove it is a whole picture within
  // the limit, without ever holding its bitmap.
  if (auto png = pasteboard.data(Pasteboard::typePNG)) {
    if (auto size = platform::PngCodec::readThrough(*png, ClipboardCaptureLogic::kMaxPixels)) {
      return ClipboardCapturedImage{std::move(*png), ClipboardCaptureLogic::sizeText(size->first, size->second)};
    }
  }
  if (auto tiff = pasteboard.data(Pasteboard::typeTIFF)) {
    if (auto image = platform::TiffCodec::decode(*tiff, ClipboardCaptureLogic::kMaxPixels)) {
      if (auto captured = asPng(**image)) return captured;
    }
  }
  if (auto image = pasteboard.image()) return asPng(*image);
  return std::nullopt;
}

std::optional<std::string> ClipboardController::frontmostSourceBundleID() {
  const auto front = platform::Workspace::frontmostApplication();
  if (!front || !front->bundleIdentifier) return std::nullopt;
  if (front->bundleIdentifier == platform::Bundle::main().identifier()) return std::nullopt;
  return front->bundleIdentifier;
}
