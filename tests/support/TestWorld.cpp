/*
 * Gives each test its own home folder, temporary folder and simulated desktop, then puts the
 * environment back. SetUp saves the two folder variables before overriding them, and TearDown
 * relies on those saved values. The file helpers check their own writes, while the click,
 * application and queue helpers all act through the one simulated driver.
 */
#include "tests/support/TestWorld.h"

#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/SystemLog.h"
#include "platform/posix/Process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace testsupport {

namespace {

// Keeps an unset variable apart from one set to an empty string, so that restoreEnvironment can
// unset the first and set the second again.
std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

void WorldTest::clickOn(const platform::View& view) {
  // The vertical axis is turned over here: with a screen top of 900 and a view centred at height
  // 700, the click is posted at 900 - 700 = 200.
  const platform::Rect onScreen = view.convertToScreen(view.bounds());
  const auto screens = platform::Screens::all();
  const double top = screens.empty() ? 0 : screens.front().frame.maxY();
  driver.postClick(platform::Point{onScreen.midX(), top - onScreen.midY()});
}

void WorldTest::bringOtherAppForward() {
  // The process id is kept, so a second call in the same test activates the running application
  // instead of launching another.
  if (!otherApp_) otherApp_ = driver.launchApp("com.example.other", "Other");
  driver.activateApp(*otherApp_);
}

void WorldTest::SetUp() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the real
  // folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  home_ = pattern;
  // Test programs run side by side: each test keeps its temporary files (attachments, locks)
  // in a folder of its own, not in the user's shared one.
  savedTmpdir_ = environmentValue("TMPDIR");
  savedRuntimeDir_ = environmentValue("XDG_RUNTIME_DIR");
  const std::string temporary = platform::Paths::join(home_, ".tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temporary));
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_all);
  ::setenv("TMPDIR", temporary.c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  sim::Driver::resetWorldForTesting(home_);
  // The machine's login shell may wait on its own profile; a test that needs an answer installs one.
  posix::setLoginShellAnswererForTesting([](const std::string& shell, const std::string&) {
    return std::expected<std::string, std::string>(std::unexpect, shell + ": no login shell in tests");
  });
  platform::SystemLog::startCaptureForTesting();
}

void WorldTest::TearDown() {
  platform::SystemLog::stopCaptureForTesting();
  platform::Defaults::reloadForTesting();  // nothing pending may be written into a removed home
  restoreEnvironment("TMPDIR", savedTmpdir_);
  restoreEnvironment("XDG_RUNTIME_DIR", savedRuntimeDir_);
  // With an error code, remove_all reports failure without throwing, so a leftover file does not
  // fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

std::string WorldTest::writeFile(const std::string& relativePath, const std::string& contents) {
  const std::string path = platform::Paths::join(home_, relativePath);
  EXPECT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(path), 0755).has_value());
  EXPECT_TRUE(platform::Files::writeAtomically(path, contents, 0644).has_value());
  return path;
}

std::string WorldTest::readFile(const std::string& path) const {
  // A failed read gives the same empty string as an empty file.
  auto text = platform::Files::read(path);
  return text ? *text : std::string();
}

bool WorldTest::runMainQueueUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    driver.runUntilIdle();
    // Asked after draining and before the deadline check, so work finished in the last round still
    // counts.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
}

int WorldTest::occurrences(const std::string& text, const std::string& fragment) {
  // An empty fragment would match without moving the search on, and the loop would not end.
  if (fragment.empty()) return 0;
  int count = 0;
  for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size())) ++count;
  return count;
}

}  // namespace testsupport
