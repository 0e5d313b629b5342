// The simulated Finder as a file viewer: revealing or opening a folder brings Finder forward
// with a window that lists the folder, the revealed items selected. One window per folder;
// showing a folder again brings its window to the front with the new selection.

#include "platform/Workspace.h"

#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/PercentDecoding.h"
#include "platform/SystemLocations.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/SystemRoot.h"

#include <algorithm>
#include <sys/stat.h>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>

namespace sim {
namespace {

// finderPid and the running check both match processes by this identifier, so a Finder launched
// here is found again on the next call.
constexpr const char* kFinderIdentifier = "com.apple.finder";
// Window sizes are in unscaled units. Only the pixel size of the canvas is multiplied by the
// scale, so at scale 2 the folder window is drawn into 1120 by 680 pixels.
constexpr double kFolderWindowWidth = 560;
constexpr double kFolderWindowHeight = 340;
constexpr double kViewerTitleHeight = 28;
constexpr double kViewerRowHeight = 22;

// Trailing slashes go first, so "/a/b/" gives "b" just as "/a/b" does. The loop leaves the single
// slash of "/" in place, which then gives an empty name.
std::string viewerLastComponent(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Strips trailing slashes the same way as viewerLastComponent, so the two split a path at the same
// slash. "/a/b/" gives "/a", and a bare name without a slash gives ".".
std::string viewerParentOf(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the slash is at 0 and the substring would be empty, so the root is returned by name.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Launches Finder when no process carries its identifier, so a caller gets a pid either way. It
// takes no lock itself, and the callers here call it before they take theirs.
pid_t finderPid() {
  for (const SimProcess& process : Desktop::shared().processes()) {
    if (process.bundleIdentifier == kFinderIdentifier) return process.pid;
  }
  return Driver().launchApp(kFinderIdentifier, "Finder");
}

// The folder's visible entries in name order, the selected ones highlighted.
platform::ImageRef drawFolderWindow(const std::string& folder, const std::set<std::string>& selected, double scale) {
  // Rounding up keeps a fractional scale from cutting off the last pixel row or column.
  platform::Canvas canvas(static_cast<int>(std::ceil(kFolderWindowWidth * scale)),
                          static_cast<int>(std::ceil(kFolderWindowHeight * scale)), scale);
  canvas.fillRect(platform::Rect::make(0, 0, kFolderWindowWidth, kFolderWindowHeight), platform::Color::white());
  canvas.fillRect(platform::Rect::make(0, 0, kFolderWindowWidth, kViewerTitleHeight),
                  platform::Color::rgb(232, 232, 232));
  const platform::Font titleFont{13, platform::FontWeight::semibold};
  const std::string title = viewerLastComponent(folder);
  const double titleWidth = platform::Canvas::measureText(title, titleFont).width;
  canvas.drawText(title, platform::Point{(kFolderWindowWidth - titleWidth) / 2, 19}, titleFont,
                  platform::Color::black(0.8));
  // The folder is read each time the window is drawn, so a redraw shows its contents at that
  // moment. A folder that can't be listed gives a window with a title and no rows.
  auto names = platform::Files::listFolder(folder).value_or(std::vector<std::string>{});
  std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });
  std::ranges::sort(names, [](const std::string& a, const std::string& b) {
    // Compares without regard to case, so "apple" comes before "Banana", which plain byte order
    // would reverse. The bytes are taken as unsigned because std::tolower is undefined for
    // negative values.
    return std::ranges::lexicographical_compare(a, b, [](unsigned char x, unsigned char y) {
      return std::tolower(x) < std::tolower(y);
    });
  });
  const platform::Font font{13, platform::FontWeight::regular};
  // The room left is 340 - 28 - 8 = 304, and 304 / 22 cut to a whole number gives 13 rows. Entries
  // past the thirteenth are not drawn, even when they are selected.
  const auto rows = static_cast<std::size_t>((kFolderWindowHeight - kViewerTitleHeight - 8) / kViewerRowHeight);
  for (std::size_t i = 0; i < names.size() && i < rows; ++i) {
    const double top = kViewerTitleHeight + 4 + static_cast<double>(i) * kViewerRowHeight;
    // The match is exact, so the set must hold bare entry names as viewerLastComponent gives them,
    // not paths.
    const bool isSelected = selected.contains(names[i]);
    // The highlight has to be painted before the icon and the name, or it would cover them.
    if (isSelected) {
      canvas.fillRect(platform::Rect::make(4, top, kFolderWindowWidth - 8, kViewerRowHeight),
                      platform::Color::rgb(0, 99, 225));
    }
    // The separator is added only when missing, so the root folder gives "/name" and not "//name".
    const std::string path = folder + (folder.ends_with('/') ? "" : "/") + names[i];
    // Without an icon the name still starts at 36, so the names stay in one column.
    if (const platform::ImageRef icon = platform::Workspace::iconForFile(path)) {
      canvas.drawImage(*icon, platform::Rect::make(12, top + 3, 16, 16));
    }
    canvas.drawText(names[i], platform::Point{36, top + 16}, font,
                    isSelected ? platform::Color::white() : platform::Color::black(0.85));
  }
  return canvas.finish();
}

// Finder's information window: the item's icon, name, kind, size and where it is.
platform::ImageRef drawInfoWindow(const std::string& path, double scale) {
  constexpr double kInfoWidth = 300;
  constexpr double kInfoHeight = 220;
  platform::Canvas canvas(static_cast<int>(std::ceil(kInfoWidth * scale)), static_cast<int>(std::ceil(kInfoHeight * scale)),
                          scale);
  canvas.fillRect(platform::Rect::make(0, 0, kInfoWidth, kInfoHeight), platform::Color::rgb(246, 246, 246));
  canvas.fillRect(platform::Rect::make(0, 0, kInfoWidth, kViewerTitleHeight), platform::Color::rgb(232, 232, 232));
  const std::string name = viewerLastComponent(path);
  const platform::Font titleFont{13, platform::FontWeight::semibold};
  const std::string title = name + " Info";
  const double titleWidth = platform::Canvas::measureText(title, titleFont).width;
  // A long title is held at the left margin and runs off on the right. A width of 200 starts at
  // 50, while a width of 400 would start at -50 and is moved to 8.
  canvas.drawText(title, platform::Point{std::max(8.0, (kInfoWidth - titleWidth) / 2), 19}, titleFont,
                  platform::Color::black(0.8));
  if (const platform::ImageRef icon = platform::Workspace::iconForFile(path)) {
    canvas.drawImage(*icon, platform::Rect::make(16, 44, 48, 48));
  }
  canvas.drawText(name, platform::Point{76, 66}, platform::Font{15, platform::FontWeight::semibold},
                  platform::Color::black(0.85));
  struct stat info {};
  // When stat fails the window is still drawn: the size line is dropped, and the kind falls back
  // to "Document" unless the path counts as a package.
  const bool known = ::stat(path.c_str(), &info) == 0;
  const bool folder = known && S_ISDIR(info.st_mode);
  // The package test comes before the folder test because a package is itself a directory and
  // would otherwise read as "Folder".
  const std::string kind = platform::Workspace::isFilePackage(path) ? (path.ends_with(".app") ? "Application" : "Package")
                           : folder                                  ? "Folder"
                                                                     : "Document";
  const platform::Font font{12, platform::FontWeight::regular};
  const auto line = [&](double baseline, const std::string& label, const std::string& value) {
    canvas.drawText(label, platform::Point{16, baseline}, font, platform::Color::black(0.55));
    canvas.drawText(value, platform::Point{76, baseline}, font, platform::Color::black(0.85));
  };
  line(122, "Kind:", kind);
  // Folders, packages kept as directories included, get no size. The row at 142 then stays blank
  // and "Where:" keeps its place.
  if (known && !folder) line(142, "Size:", std::to_string(static_cast<long long>(info.st_size)) + " bytes");
  // The system's folders read as the system names them, not where this machine keeps them.
  std::string where = viewerParentOf(path);
  // With a system root of "/tmp/r", an item in "/tmp/r/Users" reads "/Users", and one directly in
  // the root reads "/". The added slash in the test keeps a sibling such as "/tmp/r2" from
  // matching.
  if (const std::string root = systemRoot(); where.starts_with(root + "/") || where == root) {
    where = where.size() == root.size() ? "/" : where.substr(root.size());
  }
  line(162, "Where:", where);
  return canvas.finish();
}

// The item a Get Info script names: the text between its quotes, unescaped; none when the
// script is not that script or its text is not one quoted string.
std::optional<std::string> getInfoTarget(const std::string& source) {
  // Both pieces are compared character for character, line breaks included, so a script with other
  // spacing or wording is not recognised. Code that writes this script must keep to the same text.
  constexpr std::string_view kHead = "tell application \"Finder\"\nactivate\nopen information window of (POSIX file \"";
  constexpr std::string_view kTail = "\" as alias)\nend tell";
  // The length test keeps the head and the tail from sharing characters. Without it the
  // subtraction below could wrap round to a huge length.
  if (!source.starts_with(kHead) || !source.ends_with(kTail) || source.size() < kHead.size() + kTail.size()) {
    return std::nullopt;
  }
  const std::string_view quoted(source.data() + kHead.size(), source.size() - kHead.size() - kTail.size());
  std::string path;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // A bare quote would end the string early in the script, so what follows it would be more
    // script and not part of the path.
    if (quoted[i] == '"') return std::nullopt;
    // A backslash is dropped and the character after it is taken as it stands, so an escaped quote
    // passes the test above. A backslash at the very end has nothing to escape and refuses the
    // script.
    if (quoted[i] == '\\') {
      if (++i == quoted.size()) return std::nullopt;
    }
    path += quoted[i];
  }
  return path;
}

}  // namespace

// Describes Finder to the scripting side as a set of callbacks. Starting, opening and running a
// script all go through finderPid, so they share one Finder process and launch it only when it
// isn't running.
ScriptableApplication finderScriptable() {
  return ScriptableApplication{
      .bundleIdentifier = kFinderIdentifier,
      .name = "Finder",
      .bundlePath = platform::SystemLocations::path("/System/Library/CoreServices/Finder.app"),
      // Any thread: only looks at the process list.
      .isRunning =
          [] {
            const auto held = Desktop::shared().lock();
            return std::ranges::any_of(Desktop::shared().processes(),
                                       [](const SimProcess& p) { return p.bundleIdentifier == kFinderIdentifier; });
          },
      .startForScript = [] { (void)finderPid(); },
      .openByWorkspace = [](std::function<void(pid_t)> launched) {
        const pid_t pid = finderPid();
        // The callback may be empty. It runs before openByWorkspace returns, with the pid of a
        // running or a newly launched Finder.
        if (launched) launched(pid);
      },
      .compile = [](const std::string& source) -> std::optional<CompiledScript> {
        // The script is matched and its path taken out once, when compiled. The path then moves
        // into the returned script, which can run later without the source text.
        auto target = getInfoTarget(source);
        if (!target) return std::nullopt;
        return CompiledScript([path = std::move(*target)]() -> platform::ScriptAnswer {
          // Existence is checked at each run and not at compile time, since the item may come or
          // go in between. A missing item fails before Finder is launched or a window added.
          if (!platform::Files::exists(path)) {
            return std::unexpected(platform::ScriptError{-43, "Finder got an error: File " + path + " wasn't found."});
          }
          const pid_t pid = finderPid();
          // The 300 by 220 size must agree with the constants in drawInfoWindow, which draws the
          // content. The position is relative to the first display, or to the origin when there is
          // none.
          platform::Rect bounds = platform::Rect::make(320, 200, 300, 220);
          if (!Desktop::shared().displays().empty()) {
            const platform::Rect screen = Desktop::shared().displays().front().frame;
            bounds.origin = platform::Point{screen.minX() + 320, screen.minY() + 200};
          }
          const std::uint32_t number = Driver().addAppWindow(pid, bounds, 0, 1, viewerLastComponent(path) + " Info");
          {
            const auto held = Desktop::shared().lock();
            for (SimWindow& window : Desktop::shared().windows()) {
              // The window is found again by its number, as addAppWindow returns nothing else. The
              // closure owns a copy of the path because it outlives this run.
              if (window.number == number) window.draw = [path](double scale) { return drawInfoWindow(path, scale); };
            }
          }
          bringToFront(pid);
          // Success without a value: the optional inside the answer is empty, which is different
          // from the error returned above.
          return std::optional<std::string>{};
        });
      },
  };
}

// Accepts a plain absolute path unchanged, without decoding it, or a file address. Anything else,
// a relative path included, gives none.
std::optional<std::string> localPathOf(const std::string& url) {
  if (url.starts_with("/")) return url;
  constexpr std::string_view kScheme = "file://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  const auto slash = url.find('/', kScheme.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string path = url.substr(slash);
  const std::string decoded = platform::percentDecoded(path);
  if (decoded.empty()) return std::nullopt;
  return decoded;
}

// Does nothing when the path is not a folder, so Finder is not launched for it. The selected names
// are matched against entries only when the window is drawn, so a name that isn't there has no
// effect.
void showInFileViewer(const std::string& folder, const std::set<std::string>& selectedNames) {
  if (!platform::Files::isFolder(folder)) return;
  Desktop& desktop = Desktop::shared();
  const pid_t pid = finderPid();
  const std::string title = viewerLastComponent(folder);
  platform::Rect bounds = platform::Rect::make(240, 160, kFolderWindowWidth, kFolderWindowHeight);
  {
    // The lock covers only the work on the window list. It is released before addAppWindow and
    // taken again to set the drawing.
    const auto held = desktop.lock();
    auto& windows = desktop.windows();
    // The folder's window, if open, is replaced by one in front with the new selection.
    const auto open =
        std::ranges::find_if(windows, [&](const SimWindow& w) { return w.ownerPid == pid && w.name == title; });
    if (open != windows.end()) {
      // The bounds are copied before the erase, which invalidates the iterator, so the new window
      // appears where the old one was.
      bounds = open->bounds;
      windows.erase(open);
    } else {
      const auto count = std::ranges::count_if(windows, [&](const SimWindow& w) { return w.ownerPid == pid; });
      if (!desktop.displays().empty()) {
        const platform::Rect screen = desktop.displays().front().frame;
        bounds.origin = platform::Point{screen.minX() + 240, screen.minY() + 160};
      }
      // Each further Finder window is shifted by 24 on both axes: with two open the shift is 48,
      // and with eight it is 0 again, so the cascade stays within 168. Information windows count
      // too.
      bounds.origin.x += 24.0 * static_cast<double>(count % 8);
      bounds.origin.y += 24.0 * static_cast<double>(count % 8);
    }
  }
  const std::uint32_t number = Driver().addAppWindow(pid, bounds, 0, 1, title);
  {
    const auto held = desktop.lock();
    for (SimWindow& window : desktop.windows()) {
      if (window.number != number) continue;
      // Folder and names are captured by value because the closure lives on in the window after
      // this call returns.
      window.draw = [folder, selectedNames](double scale) { return drawFolderWindow(folder, selectedNames, scale); };
    }
  }
  bringToFront(pid);
}

}  // namespace sim

namespace platform {

// Every path is recorded, even one whose folder is not shown. An empty list records nothing and
// leaves Finder alone, and the return is needed before front() is called.
void Workspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) sim::Desktop::shared().record("reveal " + path);
  if (paths.empty()) return;
  // Finder shows the first item's folder with every item of that folder selected.
  const std::string folder = sim::viewerParentOf(paths.front());
  std::set<std::string> selected;
  for (const std::string& path : paths) {
    // For "/a/x", "/a/y" and "/b/z" the window shows "/a" with x and y selected, and z is left
    // out. The set folds repeated paths into one.
    if (sim::viewerParentOf(path) == folder) selected.insert(sim::viewerLastComponent(path));
  }
  sim::showInFileViewer(folder, selected);
}

}  // namespace platform
