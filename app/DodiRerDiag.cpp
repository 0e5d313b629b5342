#include "app/DodiRerDiag.h"

#include "app/UnicodeText.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Locale.h"
#include "platform/Files.h"
#include "platform/InputState.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/View.h"
#include "platform/Workspace.h"
#include "platform/posix/PngCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace DodiRerDiag {
namespace {

constexpr platform::TimeInterval kMarkerCacheSeconds = 5;
constexpr long long kRotateAboveBytes = 8LL * 1024 * 1024;
constexpr int kPictureBudget = 400;
// Boxes this much narrower than last time count as shrunk; exactly this much does not.
constexpr double kShrinkTolerance = 0.4;

struct CachedOn {
  platform::TimeInterval at;  // uptime: a wall clock set back must not freeze the answer
  bool value;
};

struct State {
  std::optional<CachedOn> cachedOn;
  std::map<std::string, double> lastWidth;
  int shotCount = 0;
  bool keepNextShots = false;
  std::unique_ptr<platform::DateFormat> stamp;
  std::set<std::string> linksSaid;  // files found to be links, said once a run
};

State& state() {
  static State* shared = new State();
  return *shared;
}

const platform::SystemLog& unified() {
  static const platform::SystemLog* log = new platform::SystemLog(platform::kLogSubsystem, "launch");
  return *log;
}

std::string shotsDir() { return platform::Paths::join(dir(), "shots"); }
std::string logPath() { return platform::Paths::join(dir(), "cover.log"); }
std::string previousLogPath() { return platform::Paths::join(dir(), "cover-previous.log"); }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool isUnifiedLine(const std::string& text) {
  return startsWith(text, "LAUNCH") || startsWith(text, "HANDOFF") || startsWith(text, "PUTBACK");
}

// Split at white space (line breaks included) and commas; empty words are dropped.
std::vector<std::string> switchWords(const std::string& text) {
  return UnicodeText::splitDroppingEmpty(text, [](char32_t c) { return c == U',' || UnicodeText::isWhiteSpace(c); });
}

std::string printf1(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

std::string printf2(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Toward zero, as whole numbers are shown; values beyond the range are pinned to it.
long long truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return LLONG_MAX;
  if (value <= -9.2e18) return LLONG_MIN;
  return static_cast<long long>(std::trunc(value));
}

// The folder may show what is on the user's screen: one that is a link, another user's or
// open to others' writes is refused (said once per run); our own is kept 0700.
bool folderIsOurs(platform::PrivateFolder::Creation creation = platform::PrivateFolder::Creation::never) {
  return platform::PrivateFolder::usable(dir(), creation, unified(), "diagnostics", "diagnostics stay off").has_value();
}

// Folders and files may show what is on the user's screen: only the user may read them.
// False when the folder is not ours to write into.
bool ensureDirs() { return folderIsOurs(platform::PrivateFolder::Creation::ifMissing); }

// The pictures' folder passes the same check as the folder it is in: a `shots` that is a link
// would send pictures of the screen wherever it points.
bool ensureShotsDir() {
  return ensureDirs() && platform::PrivateFolder::usable(shotsDir(), platform::PrivateFolder::Creation::ifMissing, unified(),
                                                         "diagnostics pictures", "no pictures are written")
                             .has_value();
}

// A file the diagnostics write that is a symbolic link is left alone, nothing written through
// it; said once a run.
bool isPlantedLink(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  if (state().linksSaid.insert(path).second) {
    unified().error("diagnostics file " + path + " is a symbolic link; nothing is written through it");
  }
  return true;
}

void rotateIfHuge() {
  const auto size = platform::Files::size(logPath());
  if (!size || *size <= kRotateAboveBytes) return;
  (void)platform::Files::remove(previousLogPath());
  (void)platform::Files::move(logPath(), previousLogPath());
}

platform::DateFormat& lineStamp() {
  State& s = state();
  if (!s.stamp) {
    s.stamp = std::make_unique<platform::DateFormat>("yyyy-MM-dd HH:mm:ss.SSS", std::nullopt,
                                                     platform::Locale::currentIdentifier());
  }
  return *s.stamp;
}

// A fresh formatter has the user's locale, as the system's do.
std::string fileStamp() {
  return platform::DateFormat("yyyyMMdd-HHmmss-SSS", std::nullopt, platform::Locale::currentIdentifier())
      .format(platform::Clock::now());
}

void writePicture(const platform::Image& image, const std::string& name) {
  const std::string path = platform::Paths::join(shotsDir(), name);
  if (isPlantedLink(path)) return;
  (void)platform::PngCodec::write(image, path, platform::Files::kPrivateFile);
}

double ownRenderScale() {
  const auto screens = platform::Screens::all();
  if (screens.empty() || !(screens.front().backingScaleFactor > 0)) return 2;
  return screens.front().backingScaleFactor;
}

std::string eventSource(const platform::Event& event, long long& pid, long long& stateID) {
  pid = -1;
  stateID = -1;
  if (!event.systemEvent) return "hardware";
  pid = event.systemEvent->integerValueField(platform::SystemEvent::kSourceUnixProcessID);
  stateID = event.systemEvent->integerValueField(platform::SystemEvent::kSourceStateID);
  if (pid < 1) return "hardware";
  if (pid <= INT_MAX) {
    if (auto app = platform::Workspace::application(static_cast<pid_t>(pid))) return app->localizedName;
  }
  return "pid " + std::to_string(pid);
}

}  // namespace

bool isOn() {
  State& s = state();
  const platform::TimeInterval now = platform::Clock::uptime();
  if (s.cachedOn && now - s.cachedOn->at < kMarkerCacheSeconds && now >= s.cachedOn->at) return s.cachedOn->value;
  const bool on = folderIsOurs() && platform::Files::exists(platform::Paths::join(dir(), "ON"));
  s.cachedOn = CachedOn{now, on};
  return on;
}

void line(const std::string& text) {
  if (isUnifiedLine(text)) unified().notice(text);
  if (!isOn() || !ensureDirs() || isPlantedLink(logPath())) return;
  rotateIfHuge();
  if (!UnicodeText::isValidUtf8(text)) return;
  const std::string bytes = lineStamp().format(platform::Clock::now()) + "  " + text + "\n";
  // Appending only: a log that cannot be opened is left as it is, never written anew.
  (void)platform::Files::append(logPath(), bytes, platform::Files::kPrivateFile);
}

void eventLine(const std::string& tag) {
  if (!isOn()) return;
  const auto event = platform::InputState::currentEvent();
  if (!event) {
    line("EVENT " + tag + ": no current event");
    return;
  }
  long long pid = -1;
  long long stateID = -1;
  const std::string source = eventSource(*event, pid, stateID);
  const platform::Point mouse = platform::InputState::mouseLocation();
  const double age = platform::Clock::uptime() - event->timestamp;
  line("EVENT " + tag + ": type " + std::to_string(event->rawType()) + " window " + std::to_string(event->windowNumber) +
       " at " + std::to_string(truncated(event->locationInWindow.x)) + "," +
       std::to_string(truncated(event->locationInWindow.y)) + " " + "age " + printf2(age) + " s  from " + source +
       " (pid " + std::to_string(pid) + ", state " + std::to_string(stateID) + ")  " + "mouse " +
       std::to_string(truncated(mouse.x)) + "," + std::to_string(truncated(mouse.y)) + " buttons " +
       std::to_string(platform::InputState::pressedMouseButtons()));
}

bool testSkips(const std::string& name) {
  if (!isOn()) return false;
  const auto text = platform::Files::read(platform::Paths::join(dir(), "TEST_SCREENS"));
  if (!text || !UnicodeText::isValidUtf8(*text)) return false;
  const auto words = switchWords(*text);
  if (std::find(words.begin(), words.end(), name) == words.end()) return false;
  line("TEST_SCREENS skips " + name);
  return true;
}

void save(const platform::ImageRef& glyphs, const platform::ImageRef& background, const std::string& tag) {
  if (!isOn()) return;
  State& s = state();
  if (s.shotCount >= kPictureBudget || !ensureShotsDir()) return;
  const std::string stamp = fileStamp();
  if (glyphs) writePicture(*glyphs, stamp + "-" + tag + "-glyphs.png");
  if (background) writePicture(*background, stamp + "-" + tag + "-background.png");
  ++s.shotCount;
}

void cover(const CoverReport& report) {
  if (!isOn()) return;
  State& s = state();
  std::map<std::string, platform::Rect> boxById;
  for (const auto& box : report.boxes) boxById.emplace(box.id, box.rect);
  std::map<std::string, const DrawnItem*> drawnById;
  for (const auto& item : report.drawn) drawnById.emplace(item.id, &item);

  std::vector<std::string> shrank;
  std::set<std::string> checked;
  for (const auto& [id, box] : report.boxes) {
    if (!checked.insert(id).second) continue;
    const double width = box.width();
    if (auto last = s.lastWidth.find(id); last != s.lastWidth.end()) {
      // A hair of slack so that "exactly 0.4 narrower" survives binary fractions.
      if (width < last->second - kShrinkTolerance - 1e-9) {
        shrank.push_back(id + " " + printf1(last->second) + "->" + printf1(width));
      }
    }
    s.lastWidth[id] = width;
  }
  std::vector<std::string> missing;
  for (const auto& frame : report.frames) {
    if (!boxById.contains(frame.id)) missing.push_back(frame.id);
  }

  std::string header = "COVER " + report.reason + "  items " + std::to_string(report.frames.size()) + "  boxed " +
                       std::to_string(report.boxes.size()) + "  drawn " + std::to_string(report.drawn.size()) +
                       "  span " + printf1(report.coverMinX) + ".." + printf1(report.coverMaxX);
  if (!missing.empty()) header += "  NO BOX: " + UnicodeText::join(missing, ", ");
  if (!shrank.empty()) header += "  SHRANK: " + UnicodeText::join(shrank, ", ");
  line(header);

  for (const auto& frame : report.frames) {
    std::string text = "    " + frame.id + "  frame " + printf1(frame.rect.minX()) + ".." + printf1(frame.rect.maxX()) +
                       " w " + printf1(frame.rect.width());
    if (auto box = boxById.find(frame.id); box != boxById.end()) {
      text += "  ink " + printf1(box->second.minX()) + ".." + printf1(box->second.maxX()) + " w " +
              printf1(box->second.width());
    } else {
      text += "  ink NONE";
    }
    if (auto item = drawnById.find(frame.id); item != drawnById.end()) {
      text += "  drawn at " + printf1(item->second->dest.minX()) + " w " + printf1(item->second->dest.width());
    } else {
      text += "  NOT DRAWN";
    }
    line(text);
  }

  const bool clean = shrank.empty() && missing.empty();
  if (!clean) {
    save(report.glyphs, report.background, shrank.empty() ? "missing" : "shrank");
  } else if (s.keepNextShots) {
    save(report.glyphs, nullptr, "own");
  }
  s.keepNextShots = false;
}

void repaint(const std::string& reason, int drawn) { line("REPAINT " + reason + "  drawn " + std::to_string(drawn)); }

void saveOwnRender(platform::View& view, const std::string& tag) {
  State& s = state();
  if (!isOn() || s.shotCount >= kPictureBudget) return;
  const platform::ImageRef picture = view.renderToImage(ownRenderScale());
  if (!picture || !ensureShotsDir()) return;
  writePicture(*picture, fileStamp() + "-" + tag + "-ownrender.png");
  s.keepNextShots = true;
}

void saveHiddenBar(const platform::ImageRef& image, std::uint32_t window) {
  if (!isOn()) return;
  save(image, nullptr, "hiddenbar-" + std::to_string(window));
}

bool keepNextShots() { return state().keepNextShots; }

void setKeepNextShots(bool keep) { state().keepNextShots = keep; }

std::string dir() { return platform::Paths::diagnosticsFolder(); }

void resetForTesting() {
  State& s = state();
  s.cachedOn.reset();
  s.lastWidth.clear();
  s.shotCount = 0;
  s.keepNextShots = false;
  s.linksSaid.clear();
  platform::PrivateFolder::forgetSaidForTesting();
  s.stamp.reset();
}

}  // namespace DodiRerDiag
