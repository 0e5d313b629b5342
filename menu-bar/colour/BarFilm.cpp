#include "menu-bar/colour/BarFilm.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Locale.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Screen.h"
#include "platform/posix/PngCodec.h"

namespace {

// The local time in a fixed pattern, from a fresh formatter: in the user's locale, as the
// system's formatters are unless told otherwise.
std::string localClock(platform::Date now, const char* pattern) {
  return platform::DateFormat(pattern, std::nullopt, platform::Locale::currentIdentifier()).format(now);
}

constexpr double kMarkerFilmSeconds = 25;
constexpr double kFrameHeightPt = 40;

}  // namespace

BarFilm::BarFilm(DodiRerCapture& capture) : capture_(capture) {}

void BarFilm::filmScreens(platform::WeakRef<BarFilm> weak, std::shared_ptr<const std::vector<platform::Screen>> screens,
                          std::size_t index, std::string stamp, double top, platform::Date startedAt) {
  BarFilm* film = weak.get();
  if (!film || film->film_.startedAt != startedAt) return;
  if (index >= screens->size()) {
    platform::MainQueue::asyncAfter(DodiRerBarFilmLogic::kPassPause, [weak, startedAt] {
      BarFilm* film = weak.get();
      if (film && film->film_.startedAt == startedAt) film->pass();
    });
    return;
  }
  const platform::Screen& screen = (*screens)[index];
  const auto next = [weak, screens, index, stamp, top, startedAt] {
    filmScreens(weak, screens, index + 1, stamp, top, startedAt);
  };
  // A folder that was refused keeps no frame, so the bar is not photographed for it.
  if (!screen.number || !film->dir_ || !film->folderUsable_) return next();
  const double left = film->film_.full ? 0 : screen.frame.width() / 2;
  const platform::Rect rect = platform::Rect::make(screen.frame.minX() + left, top - screen.frame.maxY(),
                                                   screen.frame.width() - left, kFrameHeightPt);
  const std::uint32_t display = *screen.number;
  film->capture_.quick(rect, [weak, display, stamp, next](platform::ImageRef picture) {
    BarFilm* film = weak.get();
    if (!film) return;
    if (picture && film->dir_ && film->folderUsable_) {
      const std::string path = platform::Paths::join(*film->dir_, DodiRerBarFilmLogic::frameName(stamp, display));
      // Frames show the user's screen: only the user may read them. A frame not written is dropped.
      (void)platform::PngCodec::write(*picture, path, platform::Files::kPrivateFile);
    }
    next();
  });
}

void BarFilm::filmIfAsked() {
  if (!DodiRerDiag::isOn()) return;
  if (platform::Files::exists(platform::Paths::join(DodiRerDiag::dir(), "FILM"))) filmNow(false, kMarkerFilmSeconds);
}

void BarFilm::filmNow(bool full, double seconds) {
  if (!DodiRerDiag::isOn()) return;
  const platform::Date now = platform::Clock::now();
  const bool started = DodiRerBarFilmLogic::request(film_, now, seconds, full);
  if (!started) return;
  const std::string films = platform::Paths::join(DodiRerDiag::dir(), "films");
  const std::string name = DodiRerBarFilmLogic::folderName(localClock(now, "HHmmss"));
  const std::string folder = platform::Paths::join(films, name);
  // Both folders pass the diagnostics folder's own check: a planted link would send pictures
  // of the screen wherever it points. A folder refused only loses the frames; the film runs.
  folderUsable_ = true;
  for (const std::string& path : {films, folder}) {
    if (!folderUsable_) break;
    folderUsable_ = platform::PrivateFolder::usable(path, platform::PrivateFolder::Creation::ifMissing, menuBarLog(),
                                                    "diagnostics films", "no frames are written")
                        .has_value();
  }
  dir_ = folder;
  DodiRerDiag::line("FILM started into " + name);
  platform::MainQueue::async([weak = platform::WeakRef<BarFilm>(this), startedAt = film_.startedAt] {
    BarFilm* film = weak.get();
    if (film && film->film_.startedAt == startedAt) film->pass();
  });
}

void BarFilm::pass() {
  const platform::Date now = platform::Clock::now();
  if (!dir_ || !DodiRerBarFilmLogic::running(film_, now)) return;
  auto screens = std::make_shared<const std::vector<platform::Screen>>(platform::Screens::all());
  const double top = screens->empty() ? 0 : screens->front().frame.maxY();
  filmScreens(platform::WeakRef<BarFilm>(this), screens, 0, localClock(now, "HHmmss.S"), top,
              film_.startedAt);
}
