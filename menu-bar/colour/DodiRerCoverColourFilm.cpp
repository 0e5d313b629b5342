// The diagnostic film of the bars: while asked for, every bar is photographed about twice a
// second into a folder of its own under the diagnostics folder. It never changes the cover.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerBarFilmLogic.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/posix/PngCodec.h"

#include <memory>

namespace {

constexpr double kMarkerFilmSeconds = 25;
constexpr double kFrameHeightPt = 40;

using Weak = platform::WeakRef<DodiRerCoverController>;

DodiRerBarFilmLogic::Film filmOf(const DodiRerCoverController& cover) {
  return DodiRerBarFilmLogic::Film{cover.filmStartedAt, cover.filmUntil, cover.filmAskedUntil, cover.filmFrames,
                                   cover.filmFull};
}

// Photographs screens[index...] one after the other, then pauses before the next pass. A loop
// whose film has been followed by a newer one ends, so only one loop runs.
void filmScreens(Weak weak, std::shared_ptr<const std::vector<platform::Screen>> screens, std::size_t index,
                 std::string stamp, double top, platform::Date startedAt) {
  DodiRerCoverController* cover = weak.get();
  if (!cover || cover->filmStartedAt != startedAt) return;
  // The end of the list closes one pass. The next begins through filmPass(), which reads the
  // screens afresh, so a display connected meanwhile is filmed from then on.
  if (index >= screens->size()) {
    platform::MainQueue::asyncAfter(DodiRerBarFilmLogic::kPassPause, [weak, startedAt] {
      DodiRerCoverController* cover = weak.get();
      if (cover && cover->filmStartedAt == startedAt) cover->filmPass();
    });
    return;
  }
  const platform::Screen& screen = (*screens)[index];
  // Holds copies, since it runs from the capture's answer after this call has returned. The shared
  // stamp gives the frames of one pass the same time, with the display number telling them apart.
  const auto next = [weak, screens, index, stamp, top, startedAt] {
    filmScreens(weak, screens, index + 1, stamp, top, startedAt);
  };
  // A screen that cannot be filmed is passed over through next() and not by a plain return, which
  // would end the whole loop.
  if (!screen.number || !cover->filmDir || DodiRerBarFilmLogic::framesLeft(filmOf(*cover)) == 0) return next();
  // Half width means the right half: a screen 1440 wide gives left = 720 and a strip 720 wide,
  // while a full film gives 0 and 1440.
  const double left = cover->filmFull ? 0 : screen.frame.width() / 2;
  const platform::Rect rect = platform::Rect::make(screen.frame.minX() + left, top - screen.frame.maxY(),
                                                   screen.frame.width() - left, kFrameHeightPt);
  const std::uint32_t display = *screen.number;
  cover->capture.quick(rect, [weak, display, stamp, next](platform::ImageRef picture) {
    DodiRerCoverController* cover = weak.get();
    if (!cover) return;
    // The folder and the frame budget are checked again because the picture arrives later. Only a
    // frame that was written is counted, and a failed one still leads on to the next screen.
    if (picture && cover->filmDir && DodiRerBarFilmLogic::framesLeft(filmOf(*cover)) > 0) {
      const std::string path = platform::Paths::join(*cover->filmDir, DodiRerBarFilmLogic::frameName(stamp, display));
      // Frames show the user's screen: only the user may read them.
      if (platform::PngCodec::write(*picture, path, platform::Files::kPrivateFile)) ++cover->filmFrames;
    }
    next();
  });
}

}  // namespace

// A file named FILM in the diagnostics folder is the request. Each call that finds it asks for 25
// s from that moment, so repeated calls keep a film going; a film started this way shows half the
// bar.
void DodiRerCoverController::filmBarsIfAsked() {
  if (!DodiRerDiag::isOn()) return;
  if (platform::Files::exists(platform::Paths::join(DodiRerDiag::dir(), "FILM")))
    filmBarsNow(false, kMarkerFilmSeconds);
}

// Copies the film fields into a record, lets request() change it and writes it back, so the rule
// for starting or extending stays in one place.
void DodiRerCoverController::filmBarsNow(bool full, double seconds) {
  if (!DodiRerDiag::isOn()) return;
  const platform::Date now = platform::Clock::now();
  DodiRerBarFilmLogic::Film film = filmOf(*this);
  const bool started = DodiRerBarFilmLogic::request(film, now, seconds, full);
  filmStartedAt = film.startedAt;
  filmUntil = film.until;
  filmAskedUntil = film.askedUntil;
  filmFrames = film.frames;
  filmFull = film.full;
  // An extended film keeps its folder and its running loop; going on from here would start a
  // second loop with the same start time, which the startedAt checks could not tell apart.
  if (!started) return;
  const std::string films = platform::Paths::join(DodiRerDiag::dir(), "films");
  const std::string name = DodiRerBarFilmLogic::folderName(platform::DateFormat::format(now, "HHmmss"));
  const std::string folder = platform::Paths::join(films, name);
  // A folder that cannot be made only loses the frames.
  (void)platform::Files::createFolders(films, platform::Files::kPrivateFolder);
  (void)platform::Files::createFolders(folder, platform::Files::kPrivateFolder);
  // Set before the pass is queued, since filmPass() returns at once when there is no folder.
  filmDir = folder;
  DodiRerDiag::line("FILM started into " + name);
  platform::MainQueue::async([weak = Weak(this), startedAt = filmStartedAt] {
    DodiRerCoverController* cover = weak.get();
    if (cover && cover->filmStartedAt == startedAt) cover->filmPass();
  });
}

// Photographs every screen once and is queued again after each pass. Returning early here queues
// nothing more, and that is how a film ends.
void DodiRerCoverController::filmPass() {
  const platform::Date now = platform::Clock::now();
  if (!filmDir || !DodiRerBarFilmLogic::passAllowed(filmOf(*this), now)) return;
  auto screens = std::make_shared<const std::vector<platform::Screen>>(platform::Screens::all());
  // The first screen's upper edge is the zero of the capture's downward y. With no screens the
  // value goes unused, as filmScreens() goes straight to its pause.
  const double top = screens->empty() ? 0 : screens->front().frame.maxY();
  filmScreens(Weak(this), screens, 0, platform::DateFormat::format(now, "HHmmss.S"), top, filmStartedAt);
}
