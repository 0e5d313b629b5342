// Requests a tester drops into the diagnostics folder, as the running delegate sees them on
// each look: a film, a mail count and Command-drags of bar items.

#include "tests/launch/AppDelegateFixture.h"

#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

class ArrangeRequestTest : public AppDelegateTest {
 protected:
  static constexpr const char* kFolder = "Library/Logs/Quorvel-diag";

  // Quorvel on macOS 27, trusted, with diagnostics on (or only the folder, when `on` is false).
  AppDelegate& launchWithDiagnostics(bool on = true) {
    driver.setOSVersion(27);
    driver.setAccessibilityTrusted(true);
    writeFile(std::string(kFolder) + (on ? "/ON" : "/.keep"), "");
    launch();
    driver.runUntilIdle();
    return *delegate;
  }
  std::string path(const std::string& name) const { return home() + "/" + kFolder + "/" + name; }
  void request(const std::string& name, const std::string& text) { writeFile(std::string(kFolder) + "/" + name, text); }
  bool present(const std::string& name) const { return platform::Files::exists(path(name)); }
  int logged(const std::string& fragment) const {
    const std::string log = path("cover.log");
    return platform::Files::exists(log) ? occurrences(readFile(log), fragment) : 0;
  }
  // One tick of the request watch.
  void look() {
    delegate->diagnosticRequests().checkArrangeFile();
    driver.runUntilIdle();
  }
  // Our visible item's frame on the bar by its base name.
  std::optional<platform::Rect> own(const std::string& id) {
    for (const auto& icon : delegate->rehomeIcons(delegate->ownStatusItemsForRehome())) {
      if (icon.id == id) return platform::Rect::make(icon.minX, 0, icon.maxX - icon.minX, 24);
    }
    return std::nullopt;
  }
  static std::optional<platform::Rect> placedFrame(std::uint64_t id) {
    auto& desktop = sim::Desktop::shared();
    for (const auto& placed : desktop.bar().layoutFor(desktop, 0)->items) {
      if (placed.id == id) return placed.frame;
    }
    return std::nullopt;
  }
  // Two of our feature items, the rightmost and the leftmost on the bar.
  std::pair<std::string, std::string> rightmostAndLeftmost() {
    std::vector<OwnIconRehomePlan::Icon> icons = delegate->rehomeIcons(delegate->ownStatusItemsForRehome());
    std::erase_if(icons, [](const auto& icon) { return !icon.id.starts_with("Tarnfold."); });
    std::ranges::sort(icons, {}, &OwnIconRehomePlan::Icon::minX);
    EXPECT_GE(icons.size(), 2u);
    if (icons.size() < 2) return {};
    return {icons.back().id, icons.front().id};
  }
};

TEST_F(ArrangeRequestTest, ALookIsUsedUpAndFilmsEveryBarWhenThereIsACover) {
  AppDelegate& app = launchWithDiagnostics();
  request("LOOK", "please");
  look();
  EXPECT_FALSE(present("LOOK")) << "used up even without a cover";

  DodiRerCoverController& cover = app.dodiRerManager()->ensureCover();
  request("LOOK", "");
  look();
  EXPECT_FALSE(present("LOOK"));
  EXPECT_TRUE(cover.film().full()) << "the whole width of every bar";
  EXPECT_DOUBLE_EQ(cover.film().until() - cover.film().startedAt(), 3);
  EXPECT_EQ(logged("FILM started into s111-"), 1);
}

TEST_F(ArrangeRequestTest, AMailCountShowsOnTheIconUntilTheRequestGoesOrStopsBeingANumber) {
  AppDelegate& app = launchWithDiagnostics();
  ASSERT_TRUE(app.gmailController());
  mail::GmailController& mail = *app.gmailController();
  const std::string realTitle = mail.statusItem()->button()->title();

  request("TEST_MAILCOUNT", " 7\n");
  look();
  look();
  EXPECT_EQ(mail.testUnreadCount, 7);
  // No account is signed in here, and a signed-out icon draws no count, forced or not.
  EXPECT_EQ(mail.statusItem()->button()->title(), realTitle);
  ASSERT_TRUE(mail.lastIconPixels());
  EXPECT_EQ(mail.lastIconPixels()->count, std::nullopt);
  EXPECT_EQ(logged("TEST Mail icon shows an unread count of 7"), 1) << "an unchanged count is said once";

  request("TEST_MAILCOUNT", "12");
  look();
  EXPECT_EQ(mail.testUnreadCount, 12);
  EXPECT_EQ(logged("TEST Mail icon shows an unread count of 12"), 1);

  request("TEST_MAILCOUNT", "seven");
  look();
  look();
  EXPECT_EQ(mail.testUnreadCount, std::nullopt);
  EXPECT_EQ(mail.statusItem()->button()->title(), realTitle);
  EXPECT_EQ(logged("TEST Mail icon shows the real count again"), 1);

  request("TEST_MAILCOUNT", "3");
  look();
  ASSERT_TRUE(platform::Files::remove(path("TEST_MAILCOUNT")));
  look();
  EXPECT_EQ(mail.testUnreadCount, std::nullopt);
  EXPECT_EQ(logged("TEST Mail icon shows the real count again"), 2);
  EXPECT_EQ(logged("TEST Mail icon shows an unread count of"), 3);
}

// A count that does not fit, or text that is not one number, is no count.
TEST_F(ArrangeRequestTest, AMailCountThatIsNotOneWholeNumberIsNoCount) {
  AppDelegate& app = launchWithDiagnostics();
  for (const char* text : {"99999999999", "7 7", "7.0", "", "\xFF" "7"}) {
    SCOPED_TRACE(text);
    request("TEST_MAILCOUNT", text);
    look();
    EXPECT_EQ(app.gmailController()->testUnreadCount, std::nullopt);
  }
  EXPECT_EQ(logged("TEST"), 0);
}

TEST_F(ArrangeRequestTest, WithDiagnosticsOffNoRequestHasAnyEffect) {
  AppDelegate& app = launchWithDiagnostics(false);
  const auto [moving, anchor] = rightmostAndLeftmost();
  request("LOOK", "");
  request("TEST_MAILCOUNT", "5");
  request("DRAG", moving + " " + anchor + "\n");
  driver.advance(40);
  look();
  driver.advance(5);
  EXPECT_TRUE(present("LOOK"));
  EXPECT_TRUE(present("DRAG"));
  EXPECT_EQ(app.gmailController()->testUnreadCount, std::nullopt);
  EXPECT_FALSE(app.diagnosticRequests().arranging());
  EXPECT_FALSE(present("cover.log"));
}

// Requests another user could have written, links and oversized files are neither read nor
// used up.
TEST_F(ArrangeRequestTest, RequestsOfTheWrongStandingAreLeftAlone) {
  AppDelegate& app = launchWithDiagnostics();
  const auto [moving, anchor] = rightmostAndLeftmost();
  const double before = own(moving)->minX();
  driver.advance(40);

  request("DRAG", moving + " " + anchor + "\n");
  ASSERT_EQ(::chmod(path("DRAG").c_str(), 0666), 0);
  request("LOOK", "");
  ASSERT_EQ(::chmod(path("LOOK").c_str(), 0620), 0);
  writeFile("elsewhere/count", "4");
  std::filesystem::create_symlink(home() + "/elsewhere/count", path("TEST_MAILCOUNT"));
  look();
  driver.advance(10);
  EXPECT_TRUE(present("DRAG"));
  EXPECT_TRUE(present("LOOK"));
  EXPECT_EQ(app.gmailController()->testUnreadCount, std::nullopt);
  EXPECT_FALSE(app.diagnosticRequests().arranging());
  EXPECT_EQ(own(moving)->minX(), before);

  ASSERT_EQ(::unlink(path("DRAG").c_str()), 0);
  request("DRAG", moving + " " + anchor + "\n" + std::string(64 * 1024, '\n'));
  look();
  EXPECT_TRUE(present("DRAG")) << "a request above 64 KiB is not ours to read";
  EXPECT_EQ(logged("ARRANGE"), 0);
}

TEST_F(ArrangeRequestTest, ADragRequestWithoutPairsIsUsedUpAndNothingMoves) {
  AppDelegate& app = launchWithDiagnostics();
  const auto [moving, anchor] = rightmostAndLeftmost();
  const double before = own(moving)->minX();
  driver.advance(40);
  request("DRAG", moving + "\n" + moving + " " + anchor + " Tarnfold.hub\n\n");
  look();
  driver.advance(5);
  EXPECT_FALSE(present("DRAG"));
  EXPECT_FALSE(app.diagnosticRequests().arranging());
  EXPECT_EQ(logged("ARRANGE"), 0);
  EXPECT_EQ(own(moving)->minX(), before);
}

TEST_F(ArrangeRequestTest, ADragRequestWaitsForThirtySecondsWithoutInput) {
  AppDelegate& app = launchWithDiagnostics();
  const auto [moving, anchor] = rightmostAndLeftmost();
  request("DRAG", moving + " " + anchor + "\n");
  for (int i = 0; i < 4; ++i) {  // someone keeps typing
    driver.postKey(0, "a");
    driver.advance(10);
    look();
    EXPECT_TRUE(present("DRAG"));
  }
  driver.advance(19.9);  // 29.9 s after the last key
  look();
  EXPECT_TRUE(present("DRAG"));
  EXPECT_FALSE(app.diagnosticRequests().arranging());
  driver.advance(0.2);
  app.diagnosticRequests().checkArrangeFile();
  EXPECT_FALSE(present("DRAG"));
  EXPECT_TRUE(app.diagnosticRequests().arranging());
  EXPECT_EQ(logged("ARRANGE 1 Command-drag(s) after 30 s idle: [(\"" + moving + "\", \"" + anchor + "\")]"), 1);
}

TEST_F(ArrangeRequestTest, ADragRequestWaitsWhileOurIconsAreBeingPutBack) {
  AppDelegate& app = launchWithDiagnostics();
  const auto [moving, anchor] = rightmostAndLeftmost();
  driver.advance(40);
  request("DRAG", moving + " " + anchor + "\n");
  app.rehome().setRunningForTesting(true);
  look();
  EXPECT_TRUE(present("DRAG"));
  app.rehome().setRunningForTesting(false);
  look();
  EXPECT_FALSE(present("DRAG"));
}

// The whole run: the start line, the reveal's settling time, one drag per pair that has frames
// (a missing item is skipped with its line), 1.2 s between drags and the order at the end.
TEST_F(ArrangeRequestTest, DragsRunInOrderSkippingItemsWithoutAFrame) {
  AppDelegate& app = launchWithDiagnostics();
  const auto [moving, anchor] = rightmostAndLeftmost();
  const platform::Rect from = *own(moving);
  const platform::Rect to = *own(anchor);
  driver.advance(40);
  request("DRAG", "Tarnfold.nothing " + anchor + "\n" + moving + " " + anchor + "\napp:com.example.gone " + moving + "\n");
  app.diagnosticRequests().checkArrangeFile();
  EXPECT_EQ(logged("ARRANGE 3 Command-drag(s) after "), 1);

  driver.advance(2.49);
  EXPECT_EQ(logged("no frame for one of them"), 0);
  EXPECT_EQ(own(moving)->minX(), from.minX());
  driver.advance(0.02);
  EXPECT_EQ(logged("ARRANGE Tarnfold.nothing -> " + anchor + ": no frame for one of them - skipped"), 1);
  const std::string dragged = "ARRANGE " + moving + " " + std::to_string(static_cast<int>(from.minX())) + ".." +
                              std::to_string(static_cast<int>(from.maxX())) + " dragged to just left of " + anchor +
                              " at " + std::to_string(static_cast<int>(to.minX()));
  EXPECT_EQ(logged(dragged), 1);
  EXPECT_LT(own(moving)->maxX(), own(anchor)->minX() + 1) << "the item sits left of its anchor now";
  EXPECT_EQ(logged("ARRANGE app:com.example.gone"), 0) << "the next pair waits 1.2 s after a drag";

  driver.advance(1.18);
  EXPECT_EQ(logged("ARRANGE app:com.example.gone"), 0);
  driver.advance(0.04);
  EXPECT_EQ(logged("ARRANGE app:com.example.gone -> " + moving + ": no frame for one of them - skipped"), 1);
  EXPECT_TRUE(app.diagnosticRequests().arranging());
  driver.advance(0.95);
  EXPECT_EQ(logged("ARRANGE done"), 0);
  driver.advance(0.1);
  EXPECT_EQ(logged("ARRANGE done - order now "), 1);
  EXPECT_FALSE(app.diagnosticRequests().arranging());
}

TEST_F(ArrangeRequestTest, AnotherApplicationsItemIsFoundThroughAccessibility) {
  AppDelegate& app = launchWithDiagnostics();
  const pid_t crowd = driver.launchApp("Crowd", 2);
  driver.runUntilIdle();
  const auto items = driver.itemsOf(crowd);
  const auto frame = app.diagnosticRequests().arrangeFrame("app:com.example.crowd");
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(frame->minX() == placedFrame(items.front())->minX() || frame->minX() == placedFrame(items.back())->minX())
      << "one of its items, read from its extras bar";
  EXPECT_FALSE(app.diagnosticRequests().arrangeFrame("app:com.example.absent").has_value());
  EXPECT_FALSE(app.diagnosticRequests().arrangeFrame("Tarnfold.nothing").has_value());
}

// A hidden bar is shown for the drags; at the end it is hidden again only when hiding is armed.
class ArrangeUnderHideTest : public ArrangeRequestTest {
 protected:
  // Answers whether a hide was asked for once the order line is written.
  bool dragUnderHide(bool armed) {
    AppDelegate& app = launchWithDiagnostics();
    DodiRerManagerController& manager = *app.dodiRerManager();
    const auto [moving, anchor] = rightmostAndLeftmost();
    set(HideSettings::kArmedKey, armed);
    // After the launch's placement, which would hide a hidden bar again over its new arrangement.
    driver.advance(40);
    manager.hideReveal().setCollapsedForTesting(true);
    request("DRAG", moving + " " + anchor + "\n");
    app.diagnosticRequests().checkArrangeFile();
    EXPECT_DOUBLE_EQ(manager.hideReveal().userRevealedAt(), platform::Clock::now());
    EXPECT_EQ(logged("REVEAL called from line"), 1);
    driver.advance(2.6);  // the drag blocks for about 1.3 s
    EXPECT_FALSE(manager.collapsed());
    EXPECT_EQ(logged("ARRANGE done"), 0);
    // Every hide on 27 starts a new round of the overflow shield, whether or not it hides.
    const int hidesBefore = manager.shieldWatch().generation();
    driver.advance(5);
    EXPECT_EQ(logged("ARRANGE done"), 1);
    return manager.collapsed() || manager.shieldWatch().generation() != hidesBefore;
  }
};

TEST_F(ArrangeUnderHideTest, ArmedHidesAgain) { EXPECT_TRUE(dragUnderHide(true)); }

TEST_F(ArrangeUnderHideTest, NotArmedStaysShown) { EXPECT_FALSE(dragUnderHide(false)); }

}  // namespace
}  // namespace testsupport
