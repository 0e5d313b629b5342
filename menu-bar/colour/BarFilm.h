#pragma once

#include "menu-bar/colour/DodiRerBarFilmLogic.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCapture;
namespace platform {
struct Screen;
}

// The diagnostic film of the bars: while asked for, every bar is photographed about twice a
// second into a folder of its own under the diagnostics folder. It never changes the cover.
// Made and owned by the cover, whose photographer it uses; main thread only.
class BarFilm {
 public:
  explicit BarFilm(DodiRerCapture& capture);
  BarFilm(const BarFilm&) = delete;
  BarFilm& operator=(const BarFilm&) = delete;

  // Films every bar now for `seconds` (`full`: the whole bar, else its right half) while
  // diagnostics are on; a request during a film only moves its end later.
  void filmNow(bool full, double seconds);
  // Films for a while when diagnostics are on and their folder holds a FILM marker.
  void filmIfAsked();

  // The running or last film: when it started, when it ends, and whether it takes whole bars.
  [[nodiscard]] platform::Date startedAt() const { return film_.startedAt; }
  [[nodiscard]] platform::Date until() const { return film_.until; }
  [[nodiscard]] bool full() const { return film_.full; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // Photographs every bar once into the film's folder, then again 0.45 s later while it runs.
  void pass();
  // Photographs screens[index...] one after the other, then pauses before the next pass. A loop
  // whose film has been followed by a newer one ends, so only one loop runs.
  static void filmScreens(platform::WeakRef<BarFilm> weak,
                          std::shared_ptr<const std::vector<platform::Screen>> screens, std::size_t index,
                          std::string stamp, double top, platform::Date startedAt);

  DodiRerCapture& capture_;
  DodiRerBarFilmLogic::Film film_;
  std::optional<std::string> dir_;  // set when a film starts, never cleared
  bool folderUsable_ = false;        // the film's folder may be written into
  platform::Lifetime lifetime_;
};
