/*
 * Imports the HTML once and then corrects the attributes over the whole text: missing fonts,
 * colours that could vanish against the background, and picture sizes. When the import fails, the
 * source itself becomes plain text in the same font and label colour, so the caller has a string
 * to show either way.
 */
#include "notes/NotesAttributedBody.h"

#include "platform/AttributedText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReadOnlyPointSize = 13;

platform::TextColor labelColor() { return platform::TextColor::catalog(platform::NamedColor::label); }

// Saturation above a quarter and brightness above 0.3, both strict.
bool notesColorIsVivid(const platform::TextColor& color) {
  // Only colours given as components can be measured; a catalog colour counts as not vivid and
  // becomes the label colour.
  if (color.kind != platform::TextColor::Kind::components) return false;
  const platform::Color& c = color.components;
  if (std::isnan(c.red) || std::isnan(c.green) || std::isnan(c.blue)) return false;
  const double high = std::max({c.red, c.green, c.blue});
  const double low = std::min({c.red, c.green, c.blue});
  // Black leaves here, before the division by `high` below.
  if (high <= 0) return false;
  // For example 0.8, 0.2, 0.2 has saturation 0.75 and brightness 0.8 and is kept; the grey 0.5,
  // 0.5, 0.5 has saturation 0 and is replaced.
  return (high - low) / high > 0.25 && high > 0.3;
}

void showAttachment(platform::TextAttachment& attachment, double maxImageWidth) {
  if (!attachment.image && attachment.fileContents && !attachment.fileContents->empty()) {
    attachment.image = platform::imageFromFileContents(*attachment.fileContents);
  }
  if (!attachment.image) return;
  const platform::Size size = attachment.image->size();
  // Pictures are only ever scaled down, and a limit of zero or less means no limit.
  if (maxImageWidth <= 0 || size.width <= maxImageWidth) return;
  // Keeps the proportions: 1000 by 500 with a limit of 280 becomes 280 by 140.
  const double height = std::round(size.height * maxImageWidth / size.width);
  attachment.bounds = platform::Rect::make(0, 0, maxImageWidth, height);
}

}  // namespace

platform::AttributedString notesAttributedBody(std::string_view html, double maxImageWidth) {
  std::optional<platform::AttributedString> imported = platform::AttributedString::fromHTML(html);
  if (!imported) {
    platform::TextAttributes plain;
    plain.font = platform::TextFont{kReadOnlyPointSize};
    plain.foregroundColor = labelColor();
    return platform::AttributedString(std::string(html), plain);
  }
  platform::AttributedString body = std::move(*imported);
  const platform::TextRange whole{0, body.length()};
  body.modifyAttributes(whole, [](platform::TextAttributes& attrs) {
    if (!attrs.font) attrs.font = platform::TextFont{kReadOnlyPointSize};
  });
  body.modifyAttributes(whole, [](platform::TextAttributes& attrs) {
    if (!attrs.foregroundColor || !notesColorIsVivid(*attrs.foregroundColor)) attrs.foregroundColor = labelColor();
  });
  body.modifyAttributes(whole, [maxImageWidth](platform::TextAttributes& attrs) {
    if (attrs.attachment) showAttachment(*attrs.attachment, maxImageWidth);
  });
  return body;
}
