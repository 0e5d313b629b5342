#include "menu-bar/colour/DodiRerBarFilmLogic.h"

#include <algorithm>
#include <cmath>

namespace DodiRerBarFilmLogic {

bool running(const Film& film, platform::Date now) { return now < film.until; }

bool request(Film& film, platform::Date now, double seconds, bool full) {
  const double length = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
  if (!running(film, now) && now >= film.askedUntil) {
    film = Film{now, now + std::min(length, kMaxSeconds), now + length, 0, full};
    return true;
  }
  film.askedUntil = std::max(film.askedUntil, now + length);
  if (running(film, now)) film.until = std::min(std::max(film.until, now + length), film.startedAt + kMaxSeconds);
  return false;
}

bool passAllowed(const Film& film, platform::Date now) { return running(film, now) && film.frames < kMaxFrames; }

int framesLeft(const Film& film) { return std::max(0, kMaxFrames - film.frames); }

std::string folderName(const std::string& hhmmss) { return "s111-" + hhmmss; }

std::string frameName(const std::string& stamp, std::uint32_t display) {
  return stamp + "-d" + std::to_string(display) + ".png";
}

}  // namespace DodiRerBarFilmLogic
