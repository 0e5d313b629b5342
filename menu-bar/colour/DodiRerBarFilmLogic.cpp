/*
 * Does the arithmetic on the film record and builds the film's names: a film runs up to but not
 * including its end, and a request either replaces an ended record or stretches the running one.
 */
#include "menu-bar/colour/DodiRerBarFilmLogic.h"

#include <algorithm>
#include <cmath>

namespace DodiRerBarFilmLogic {

bool running(const Film& film, platform::Date now) { return now < film.until; }

bool request(Film& film, platform::Date now, double seconds, bool full) {
  // A NaN, infinite or negative length counts as 0, so a film started with it ends at its own
  // start and running() is false at once.
  const double length = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
  if (!running(film, now)) {
    film = Film{now, now + length, full};
    return true;
  }
  film.until = std::max(film.until, now + length);
  return false;
}

std::string folderName(const std::string& hhmmss) { return "s111-" + hhmmss; }

std::string frameName(const std::string& stamp, std::uint32_t display) {
  return stamp + "-d" + std::to_string(display) + ".png";
}

}  // namespace DodiRerBarFilmLogic
