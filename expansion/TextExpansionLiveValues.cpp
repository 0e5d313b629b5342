#include "expansion/TextExpansionLiveValues.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Pasteboard.h"

namespace TextExpansion {

FillValues liveValues(std::string_view text, const std::map<std::string, std::string>& fields) {
  bool wantsDate = false;
  bool wantsTime = false;
  bool wantsClipboard = false;
  for (const Piece& piece : pieces(text)) {
    const auto* fillIn = std::get_if<FillIn>(&piece);
    if (fillIn == nullptr) continue;
    wantsDate = wantsDate || fillIn->kind == FillIn::Kind::date;
    wantsTime = wantsTime || fillIn->kind == FillIn::Kind::time;
    wantsClipboard = wantsClipboard || fillIn->kind == FillIn::Kind::clipboard;
  }
  // One instant for both, so a date and a time typed together agree.
  const platform::Date now = platform::Clock::now();
  using Style = platform::DateFormat::Style;
  FillValues values;
  if (wantsDate) values.date = platform::DateFormat::localizedString(now, Style::longStyle, Style::none);
  if (wantsTime) values.time = platform::DateFormat::localizedString(now, Style::none, Style::shortStyle);
  if (wantsClipboard) values.clipboard = platform::Pasteboard::general().string().value_or(std::string());
  values.fields = fields;
  return values;
}

}  // namespace TextExpansion
