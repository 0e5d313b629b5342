#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <optional>
#include <string>

// When the diagnostic film of the bars runs and when it must stop. A film is asked for again
// by every screen change while its marker stays, so each film is kept within 60 s of its
// start and 500 frames, whatever later requests ask, and requests that keep coming after a
// film reached its cap start no new one until they pause for as long as they asked: a marker
// left in place cannot fill the disk. Keeps no state beyond the record it is handed.
namespace DodiRerBarFilmLogic {

inline constexpr double kMaxSeconds = 60;
inline constexpr int kMaxFrames = 500;
inline constexpr double kPassPause = 0.45;

struct Film {
  platform::Date startedAt = platform::kDistantPast;
  platform::Date until = platform::kDistantPast;
  platform::Date askedUntil = platform::kDistantPast;  // the end the requests asked for, uncapped
  int frames = 0;
  bool full = false;
};

// Whether a film runs at `now`.
[[nodiscard]] bool running(const Film& film, platform::Date now);
// Takes a request for `seconds` more (`full`: the whole bar); answers true when it starts a
// new film. A request during a film only moves its end later, within the cap, and keeps its
// width; one during the asked time of a capped film only moves that time.
bool request(Film& film, platform::Date now, double seconds, bool full);
// Whether the next pass may run, and how many frames it may still write.
[[nodiscard]] bool passAllowed(const Film& film, platform::Date now);
[[nodiscard]] int framesLeft(const Film& film);

// "films/s111-HHmmss" for a film started at that local time, and a frame's file name.
[[nodiscard]] std::string folderName(const std::string& hhmmss);
[[nodiscard]] std::string frameName(const std::string& stamp, std::uint32_t display);

}  // namespace DodiRerBarFilmLogic
