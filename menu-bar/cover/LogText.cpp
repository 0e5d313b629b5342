// The diagnostics log's forms of positions, frames, colours, callers and copy pictures.

#include "menu-bar/cover/LogText.h"

#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "platform/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

std::string LogText::decimalText(double x) {
  std::string text = fmt::format("{}", x);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string LogText::frameText(const platform::Rect& frame) {
  return "(" + decimalText(frame.minX()) + ", " + decimalText(frame.minY()) + ", " + decimalText(frame.width()) +
         ", " + decimalText(frame.height()) + ")";
}

std::string LogText::colourText(const std::optional<std::vector<int>>& rgb) {
  return DodiRerCoverLooksLogic::colourText(rgb);
}

std::string LogText::callerSite(const std::source_location& caller) {
  return std::filesystem::path(caller.file_name()).filename().string() + ":" + std::to_string(caller.line());
}

std::string LogText::scaleNote(const DodiRerCoverPanel& panel, const DodiRerCoverView& view,
                               const platform::ImageRef& picture) {
  const int width = picture ? picture->width() : 0;
  const int height = picture ? picture->height() : 0;
  const bool hasLayer = view.wantsLayer();
  const double layerScale = hasLayer ? view.layer().contentsScale : 0;
  const double drawnPt = width / std::max(0.01, layerScale);
  const platform::Rect frame = panel.frame();
  // A window off every screen takes the primary screen's scale.
  double windowScale = 1;
  if (const auto screen = panel.screen()) {
    windowScale = screen->backingScaleFactor;
  } else if (const auto screens = platform::Screens::all(); !screens.empty()) {
    windowScale = screens.front().backingScaleFactor;
  }
  const bool showsThis = hasLayer && picture && view.layer().contents == picture;
  return fmt::format("{}x{} px, layer scale {:.2f} = {:.1f} pt drawn in ({}, {}, {}, {}), window scale {:.1f}, "
                     "alpha {:.2f}, showing {}",
                     width, height, layerScale, drawnPt, decimalText(frame.minX()), decimalText(frame.minY()),
                     decimalText(frame.width()), decimalText(frame.height()), windowScale, panel.alphaValue(),
                     showsThis ? "this picture" : "another picture");
}
