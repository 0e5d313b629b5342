#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <optional>
#include <string>

// When the diagnostic film of the bars runs. A request while none runs starts a film; one
// while it runs only moves its end later, never earlier, and keeps its width. Keeps no state
// beyond the record it is handed.
namespace DodiRerBarFilmLogic {

inline constexpr double kPassPause = 0.45;

struct Film {
  platform::Date startedAt = platform::kDistantPast;
  platform::Date until = platform::kDistantPast;
  bool full = false;
};

// Whether a film runs at `now`.
[[nodiscard]] bool running(const Film& film, platform::Date now);
// Takes a request for `seconds` more (`full`: the whole bar); answers true when it starts a
// new film.
bool request(Film& film, platform::Date now, double seconds, bool full);

// "s111-HHmmss" for a film started at that local time, and a frame's file name.
[[nodiscard]] std::string folderName(const std::string& hhmmss);
[[nodiscard]] std::string frameName(const std::string& stamp, std::uint32_t display);

}  // namespace DodiRerBarFilmLogic
