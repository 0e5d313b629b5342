// The quorvel executable: Quorvel on the simulated desktop, in real time.

#include "app/AppRestart.h"
#include "app/DodiRerDiag.h"
#include "launch/AppDelegate.h"
#include "launch/ProcessEntry.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/SystemLogFile.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ScriptClock.h"
#include "tools/quorvel/AppsConsole.h"
#include "tools/quorvel/CensusConsole.h"
#include "tools/quorvel/ChevronConsole.h"
#include "tools/quorvel/ClipboardConsole.h"
#include "tools/quorvel/ColourConsole.h"
#include "tools/quorvel/Console.h"
#include "tools/quorvel/ConsoleArguments.h"
#include "tools/quorvel/CopiesConsole.h"
#include "tools/quorvel/CoverConsole.h"
#include "tools/quorvel/DiagConsole.h"
#include "tools/quorvel/DisplayConsole.h"
#include "tools/quorvel/ExpansionConsole.h"
#include "tools/quorvel/FoldersConsole.h"
#include "tools/quorvel/GlyphConsole.h"
#include "tools/quorvel/ControlsConsole.h"
#include "tools/quorvel/HoverConsole.h"
#include "tools/quorvel/HubConsole.h"
#include "tools/quorvel/KeyboardConsole.h"
#include "tools/quorvel/KeychainConsole.h"
#include "tools/quorvel/LooksConsole.h"
#include "tools/quorvel/MailConsole.h"
#include "tools/quorvel/ManagerConsole.h"
#include "tools/quorvel/NotesConsole.h"
#include "tools/quorvel/NotesViewsConsole.h"
#include "tools/quorvel/NoticeConsole.h"
#include "tools/quorvel/OAuthConsole.h"
#include "tools/quorvel/PickConsole.h"
#include "tools/quorvel/PileConsole.h"
#include "tools/quorvel/PlanConsole.h"
#include "tools/quorvel/SearchConsole.h"
#include "tools/quorvel/SettingsConsole.h"
#include "tools/quorvel/ShieldConsole.h"
#include "tools/quorvel/SpacesConsole.h"
#include "tools/quorvel/SpacingConsole.h"
#include "tools/quorvel/StripConsole.h"
#include "tools/quorvel/SweepConsole.h"
#include "tools/quorvel/TightConsole.h"
#include "tools/quorvel/UsageConsole.h"

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
  std::optional<std::string> home;
  std::optional<std::string> script;
  std::optional<int> macOSMajor;  // the simulated system's version
  std::optional<std::uint64_t> clockStart;  // Unix seconds the script's clock starts at; none: the real date
  bool showUsage = false;
  std::string error;
};

// The latest start the console's clock takes: the year 9999, far past any picture's date.
constexpr std::uint64_t kLatestClockStart = 253402300799;

// A major version as plain digits; anything else is refused rather than read as some other version.
std::optional<int> majorVersion(const std::string& text) {
  const auto value = ConsoleArguments::wholeNumber(text, 99);
  if (!value || *value < 10) return std::nullopt;
  return static_cast<int>(*value);
}

constexpr const char* kCommandLineUsage =
    "usage: quorvel [--home DIR] [--script FILE] [--macos N] [--clock-start UNIX_SECONDS]";

// Every word is read: an unknown option or one without its value is an error, never skipped,
// so a slip cannot run the program against the real home.
Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 1; i < arguments.size() && options.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.showUsage = true;
      continue;
    }
    // The copy that restarts the program passes this on to the new one.
    if (argument == AppRestart::kRestartArgument) continue;
    const bool takesValue = argument == "--home" || argument == "--script" || argument == "--macos" ||
                            argument == "--clock-start";
    if (!takesValue) {
      options.error = "unknown option \"" + argument + "\"";
      continue;
    }
    if (i + 1 >= arguments.size()) {
      options.error = argument + " needs a value";
      continue;
    }
    const std::string& value = arguments[++i];
    if (argument == "--home") {
      options.home = value;
    } else if (argument == "--script") {
      options.script = value;
    } else if (argument == "--macos") {
      options.macOSMajor = majorVersion(value);
      if (!options.macOSMajor) options.error = "--macos takes a major version from 10 to 99, not \"" + value + "\"";
    } else {
      options.clockStart = ConsoleArguments::wholeNumber(value, kLatestClockStart);
      if (!options.clockStart) options.error = "--clock-start takes Unix seconds, not \"" + value + "\"";
    }
  }
  return options;
}

// The folder --home names must be there: the program makes its own folders inside it, but
// never the home itself, so a mistyped path is reported rather than filled.
std::optional<std::string> homeProblem(const std::string& home) {
  if (home.empty()) return "--home needs a folder, not an empty name";
  std::error_code error;
  if (!std::filesystem::exists(home, error)) return "--home: no folder " + home;
  if (!std::filesystem::is_directory(home, error)) return "--home: " + home + " is not a folder";
  return std::nullopt;
}

// Signals arrive on one thread of their own and are handed to the main queue.
void watchSignals(sigset_t signals) {
  std::thread([signals] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0) continue;
      if (signal == SIGUSR1) {
        platform::MainQueue::async([] {
          static const platform::SystemLog log(platform::kLogSubsystem, "launch");
          log.notice("Quorvel brought to the front by another copy");
          platform::SharedApplication::activateIgnoringOtherApps();
        });
      } else {
        platform::MainQueue::async([] { platform::SharedApplication::terminate(); });
      }
    }
  }).detach();
}

enum class ConsoleKind { none, interactive, commands };

// Beside the diagnostics folder: <home>/Library/Logs/Quorvel.log.
std::string systemLogFile() {
  const auto logs = std::filesystem::path(platform::Paths::diagnosticsFolder()).parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(logs, ignored);
  return (logs / "Quorvel.log").string();
}

ConsoleKind consoleKindForStandardInput() {
  if (::isatty(STDIN_FILENO)) return ConsoleKind::interactive;
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return ConsoleKind::none;
  return S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode) ? ConsoleKind::commands
                                                                                   : ConsoleKind::none;
}

// One command's turn on the main thread. It is over when the command is done, or as soon as
// the command starts a loop of its own (a menu that tracks, a modal window): the next lines
// then run inside that loop and reach what it shows.
class CommandTurn {
 public:
  void end() {
    std::lock_guard lock(mutex_);
    over_ = true;
    ended_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return over_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool over_ = false;
};

// Reads command lines on a thread of its own; each runs on the main thread, one at a time.
void readCommands(std::shared_ptr<Console> console, std::shared_ptr<std::istream> input, bool prompt) {
  std::thread([console, input, prompt] {
    std::string line;
    for (;;) {
      if (prompt) {
        std::cout << "quorvel> " << std::flush;
      }
      if (!std::getline(*input, line)) break;
      auto turn = std::make_shared<CommandTurn>();
      platform::MainQueue::async([console, line, turn] {
        platform::RunLoop& loop = platform::RunLoop::main();
        auto outer = loop.watchNestedLoops([turn] { turn->end(); });
        console->run(line, [turn] { turn->end(); });
        (void)loop.watchNestedLoops(std::move(outer));
      });
      turn->wait();
    }
    // End of the commands: quit as the console's `quit` would.
    platform::MainQueue::async([] { platform::SharedApplication::terminate(); });
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Block the signals we handle before any thread starts, so only the watcher takes them.
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Bar photographs allocate a few megabytes each; keep such buffers in the heap rather
  // than handing them back to the system between captures and faulting them in again.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

  std::vector<std::string> arguments(argv, argv + argc);
  const Options options = parseOptions(arguments);
  if (!options.error.empty()) {
    std::cerr << "quorvel: " << options.error << "\n" << kCommandLineUsage << "\n";
    return 2;
  }
  if (options.showUsage) {
    std::cout << kCommandLineUsage << "\n";
    return 0;
  }
  if (options.home) {
    if (const auto problem = homeProblem(*options.home)) {
      std::cerr << "quorvel: " << *problem << "\n" << kCommandLineUsage << "\n";
      return 2;
    }
  }
  if (options.home) {
    // Paths inside the home are handed around as file URLs, which must be absolute.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*options.home, error);
    ::setenv("QUORVEL_HOME", (error ? *options.home : absolute.string()).c_str(), 1);
  }
  // Blocks of a megabyte or more (a message with its attachments, an image) go back to the
  // system when freed, as the system allocator's large blocks do, rather than staying resident
  // in the heap for the rest of the run.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  platform::ProcessInfo::setArguments(arguments);
  platform::RunLoop::main().useRealTime();
  // Runs whose pictures are compared date everything from one moment and the script's waits.
  sim::ScriptClock* scriptClock = nullptr;
  if (options.clockStart) {
    auto clock = std::make_unique<sim::ScriptClock>(platform::dateFromUnixTime(static_cast<double>(*options.clockStart)));
    scriptClock = clock.get();
    platform::RunLoop::main().useTimeSource(std::move(clock));
  }
  sim::Desktop::shared().setUsesRealProcesses(true);
  // Before the application starts: the manager reads the version once.
  if (options.macOSMajor) sim::Driver().setOSVersion(*options.macOSMajor);
  // The simulated system's files are in place before anything reads them.
  if (auto written = sim::Driver().writeWallpaperStore(); !written) std::cerr << "wallpaper store: " << written.error() << "\n";

  platform::SharedApplication::setActivationPolicy(platform::ActivationPolicy::accessory);
  // Kept for the life of the process and never destroyed: its items and windows must not
  // outlive the desktop's own statics at exit.
  static std::shared_ptr<AppDelegate>& delegate = *new std::shared_ptr<AppDelegate>(std::make_shared<AppDelegate>());
  delegate->attachToApplication();

  const auto outcome = ProcessEntry::start(ProcessEntry::standardEnvironment(DodiRerDiag::line));
  if (!outcome.runsLoop) {
    platform::Defaults::synchronize();
    return outcome.exitStatus;
  }

  platform::SharedApplication::setTerminationHandler([] {
    static bool asked = false;
    if (std::exchange(asked, true)) return;
    delegate->applicationShouldTerminate([] {
      platform::Defaults::synchronize();
      platform::RunLoop::main().stop();
    });
  });
  watchSignals(signals);
  platform::MainQueue::async([] { delegate->applicationDidFinishLaunching(); });

  auto console = std::make_shared<Console>([](const std::string& text) { std::cout << text << std::endl; });
  console->useClock(scriptClock);
  console->addCommand("reopen", "reopen", "open the running Quorvel again, as from the Finder (settings show when no window does)",
                      [](const auto&, Console::Done done) {
                        (void)delegate->applicationShouldHandleReopen(false);
                        done();
                      });
  // The cover commands drive the manager's own cover.
  CoverConsole::addCommands(*console, std::make_shared<CoverConsole>(
                                          [](const std::string& text) { std::cout << text << std::endl; },
                                          []() -> DodiRerCoverController& { return delegate->ensureDodiRerManager().ensureCover(); }));
  addCensusCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                    []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addHoverCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addControlsCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addDisplayCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addColourCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addGlyphCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addManagerCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                     []() -> AppDelegate& { return *delegate; });
  addDiagCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addNoticeCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addShieldCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                    []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addChevronCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                     []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addSweepCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addPileCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addPickCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                  []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addPlanCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addTightCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> DodiRerManagerController& { return delegate->ensureDodiRerManager(); });
  addOAuthCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addKeychainCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addSpacesCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addStripCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addHubCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addSpacingCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addUsageCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addCopiesCommands(*console, [](const std::string& text) { std::cout << text << std::endl; },
                    []() -> DodiRerCoverController& { return delegate->ensureDodiRerManager().ensureCover(); });
  addLooksCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addClipboardCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addNotesCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addNotesViewsCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addMailCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addAppsCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addFoldersCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addKeyboardCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addSearchCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  addExpansionCommands(*console, [](const std::string& text) { std::cout << text << std::endl; });
  addSettingsCommands(*console, [](const std::string& text) { std::cout << text << std::endl; }, []() -> AppDelegate& { return *delegate; });
  if (options.script) {
    auto file = std::make_shared<std::ifstream>(*options.script);
    if (!*file) {
      std::cerr << "quorvel: cannot read " << *options.script << "\n";
      return 2;
    }
    readCommands(console, file, false);
  } else if (const auto kind = consoleKindForStandardInput(); kind != ConsoleKind::none) {
    if (kind == ConsoleKind::interactive) {
      std::cout << "Quorvel on the simulated desktop. Type help for commands.\n";
      // The system log's lines would land between the prompt and what is typed.
      if (::isatty(STDERR_FILENO)) {
        const std::string logFile = systemLogFile();
        if (platform::writeSystemLogToFile(logFile)) std::cout << "The system log is written to " << logFile << "\n";
      }
    }
    readCommands(console, std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {}), kind == ConsoleKind::interactive);
  }

  platform::RunLoop::main().run();
  return 0;
}
