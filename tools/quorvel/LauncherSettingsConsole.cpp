/*
 * Opens two settings panes in windows of their own, filled with sample content, and extends the
 * `sample` command with a word for each. The windows, and for the apps pane its controller and
 * store, live in one lasting object, so they stay open after the command returns. Opening a pane
 * again closes and replaces its window, while the sample store is built once and reused. Both open
 * functions hand back the line to print, and the picture is taken after that.
 */
#include "tools/quorvel/LauncherSettingsConsole.h"

#include "launchers/AppFolderStore.h"
#include "launchers/FolderFavoritesManager.h"
#include "launchers/FolderManagerViewController.h"
#include "launchers/FullDiskAccessStatusLabel.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/StackView.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"

#include <memory>

namespace {

constexpr const char* kUsage = "usage: sample apps-pane [FILE.png] | sample folders-pane [FILE.png]";

// What the samples keep alive between commands.
struct Samples {
  // Filled on first use and then kept, so folder edits made in one sample window are still there
  // when the pane is opened again.
  std::unique_ptr<AppFolderStore> store;
  // Kept beside the window because the view is taken out of the controller for hosting, while the
  // controller is still asked for its tables and header.
  std::unique_ptr<FolderManagerViewController> appsPane;
  std::unique_ptr<platform::Window> appsWindow;
  std::unique_ptr<platform::Window> foldersWindow;
};

Samples& samples() {
  // Created on first use and not deleted, so no window is torn down during static destruction at
  // exit.
  static auto* kept = new Samples();
  return *kept;
}

std::unique_ptr<platform::Window> windowFor(std::unique_ptr<platform::View> content, const std::string& title, double x) {
  // Measured first, since it sets the window's size as well as the content's frame.
  const platform::Size size = content->fittingSize();
  const auto screen = platform::Screens::main();
  // The window hangs 40 points below this edge. With the fallback of 800 and a content height of
  // 300 its y is 460, so it reaches up to 760.
  const double top = screen ? screen->visibleFrame.maxY() : 800;
  auto window = std::make_unique<platform::Window>(
      platform::Rect::make(x, top - size.height - 40, size.width, size.height),
      platform::WindowStyle::titled | platform::WindowStyle::closable);
  window->setTitle(title);
  content->setFrame(platform::Rect::make(0, 0, size.width, size.height));
  // Gives the content to the window; the pointer is empty afterwards, so the frame has to be set
  // before this.
  window->setContentView(std::move(content));
  window->makeKeyAndOrderFront();
  return window;
}

// A store of its own in the temporary folder, so the sample never touches the user's folders.
AppFolderStore& sampleStore() {
  Samples& kept = samples();
  // The removal and filling below happen once per run; later calls get the same store.
  if (kept.store) return *kept.store;
  const std::string path = platform::Paths::join(platform::Paths::temporaryFolder(), "apps-pane-sample.json");
  (void)platform::Files::remove(path);
  // The file of an earlier run has just been removed, so the store starts without folders and the
  // names below do not pile up.
  kept.store = std::make_unique<AppFolderStore>(path);
  const auto work = kept.store->createFolder("Work");
  kept.store->setAppearance(work, "briefcase.fill", "#0A84FF");
  // `createFolder` answers the folder's identifier, which the later calls need to address it.
  for (const char* member : {"com.apple.mail", "com.apple.iCal", "com.apple.Notes"}) kept.store->addMember(member, work);
  const auto play = kept.store->createFolder("Play");
  kept.store->setAppearance(play, "gamecontroller.fill", "#FF9F0A");
  kept.store->addMember("com.apple.Music", play);
  // Left without members or an appearance, so the pane also has a bare folder to show.
  kept.store->createFolder("Tools");
  return *kept.store;
}

std::string openAppsPane() {
  Samples& kept = samples();
  // Done before the pane is built, so the applications exist by the time it loads.
  sim::Driver().seedSampleApplications();
  // The old window goes first because it hosts the view of the controller that is replaced below.
  if (kept.appsWindow) kept.appsWindow->close();
  kept.appsWindow.reset();
  kept.appsPane = std::make_unique<FolderManagerViewController>(sampleStore());
  // Set before the view loads and applied once it exists.
  kept.appsPane->isEnabled = true;
  kept.appsPane->loadViewIfNeeded();
  kept.appsPane->applyEnabled();
  // Selects the first folder, so the application table and the header reported below have a folder
  // to refer to.
  kept.appsPane->folderTable().selectRow(0);
  auto view = kept.appsPane->takeViewForHosting();
  // The width is fixed at 720 and the height follows the content; `windowFor` then takes its size
  // from the view.
  view->setFrameSize(platform::Size{720, view->fittingSize().height});
  view->setFixedWidth(720);
  kept.appsWindow = windowFor(std::move(view), "Apps", 40);
  return "apps pane: " + std::to_string(kept.appsPane->folderTable().numberOfRows()) + " folders, " +
         std::to_string(kept.appsPane->appTable().numberOfRows()) + " applications, header \"" +
         kept.appsPane->appsHeader().stringValue() + "\"";
}

std::string openFoldersPane() {
  Samples& kept = samples();
  // An earlier window is closed and released first, and the pane inside it goes with it. This pane
  // has no controller to keep, since the window owns the whole view tree.
  if (kept.foldersWindow) kept.foldersWindow->close();
  kept.foldersWindow.reset();
  const std::string home = platform::Paths::home();
  auto pane = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  pane->setAlignment(platform::StackAlignment::leading);
  pane->setSpacing(10);
  pane->setEdgeInsets(platform::EdgeInsets{20, 20, 20, 20});
  auto favoritesHeader = platform::TextField::label("Favorites");
  favoritesHeader->setFont(platform::Font{15, platform::FontWeight::semibold});
  pane->addArrangedSubview(std::move(favoritesHeader));
  // The favourites are three paths put together here from the home folder, not a list read from
  // the settings.
  auto editor = std::make_unique<FolderFavoritesManagerView>(
      std::vector<std::string>{home, platform::Paths::join(home, "Documents"), platform::Paths::join(home, "Downloads")}, home);
  editor->setFrameSize(platform::Size{480, editor->fittingSize().height});
  editor->setFixedWidth(480);
  // Counted before the editor moves into the pane, as the pointer is empty after that.
  const auto rows = editor->tableView().numberOfRows();
  pane->addArrangedSubview(std::move(editor));
  auto permissionsHeader = platform::TextField::label("Permissions");
  permissionsHeader->setFont(platform::Font{15, platform::FontWeight::semibold});
  pane->addArrangedSubview(std::move(permissionsHeader));
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setSpacing(8);
  row->addArrangedSubview(platform::TextField::label("Full Disk Access:"));
  // Refers to the label now owned by the row, so its text can still be read after the label was
  // handed over.
  auto& status = row->addArrangedSubview(std::make_unique<FullDiskAccessStatusLabel>());
  row->addArrangedSubview(std::make_unique<platform::Button>("Open System Settings\u2026"));
  const std::string statusText = status.stringValue();
  pane->addArrangedSubview(std::move(row));
  // The apps window starts at x 40 and is 720 wide, so it ends at 760; starting at 780 leaves 20
  // points between the two.
  kept.foldersWindow = windowFor(std::move(pane), "Folders", 780);
  return "folders pane: " + std::to_string(rows) + " favourites; Full Disk Access: " + statusText;
}

}  // namespace

void addLauncherSettingsCommands(Console& console, Console::Output output) {
  // Read before `sample` is registered again, so it holds the handler that other words are passed
  // to.
  auto before = console.commandAction("sample");
  console.addCommand("sample", "sample apps-pane|folders-pane [FILE.png]",
                     "open the Apps pane's folder editor or the Folders pane's favourites and Full Disk Access "
                     "in a window of their own (and picture the display)",
                     [output, before](const std::vector<std::string>& args, Console::Done done) {
                       const bool ours = args.size() >= 2 && (args[1] == "apps-pane" || args[1] == "folders-pane");
                       // Without an earlier handler a foreign word falls through to the usage line
                       // below, so `done` is still called.
                       if (!ours && before) {
                         before(args, std::move(done));
                         return;
                       }
                       if (!ours || args.size() > 3) {
                         output(kUsage);
                         done();
                         return;
                       }
                       // The window is opened first, so that the picture below shows it.
                       output(args[1] == "apps-pane" ? openAppsPane() : openFoldersPane());
                       if (args.size() == 3) {
                         // A failed picture prints its error, but the window stays open and the
                         // command ends as usual.
                         const auto written = sim::Driver().snapshotPng(0, args[2]);
                         output(written ? "wrote " + args[2] : "could not write " + args[2] + ": " + written.error());
                       }
                       done();
                     });
}
