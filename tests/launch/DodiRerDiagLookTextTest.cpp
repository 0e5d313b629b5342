#include "launch/diagnostics/DodiRerDiagLookText.h"

#include "app/DodiRerDiag.h"
#include "platform/Menu.h"
#include "platform/Paths.h"
#include "platform/View.h"
#include "platform/sim/Desktop.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const std::vector<std::string> kCardStates = {"welcome", "accessibilityPrime", "accessibilityWaiting", "granted",
                                              "denied",  "aiWithNumber",       "aiEmpty",              "done"};
const std::vector<std::string> kNotices = {"notnotched", "essential", "spaces", "lightbar"};

// The tags of one appearance's pictures, in the order they are made.
std::vector<std::string> tagsFor(const std::string& appearance) {
  std::vector<std::string> tags;
  for (const auto& state : kCardStates) tags.push_back("welcome-" + state + "-" + appearance);
  for (const auto& notice : kNotices) tags.push_back("notice-" + notice + "-" + appearance);
  return tags;
}

class DodiRerDiagLookTextTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
  }
  void TearDown() override {
    DodiRerDiag::resetForTesting();
    WorldTest::TearDown();
  }

  void turnOn() {
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    DodiRerDiag::resetForTesting();
  }
  void askForText() { writeFile("Library/Logs/Quorvel-diag/RENDER_TEXT", ""); }
  bool markerLeft() const { return std::filesystem::exists(Paths::join(Paths::diagnosticsFolder(), "RENDER_TEXT")); }
  std::string log() const { return readFile(Paths::join(Paths::diagnosticsFolder(), "cover.log")); }

  // The picture tags in "shots", sorted.
  std::vector<std::string> tags() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::join(Paths::diagnosticsFolder(), "shots"), ignored)) {
      std::string name = entry.path().filename().string();
      const std::string suffix = "-ownrender.png";
      if (name.size() < 20 + suffix.size() || !name.ends_with(suffix)) continue;
      names.push_back(name.substr(20, name.size() - 20 - suffix.size()));  // after "yyyyMMdd-HHmmss-SSS-"
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static void chevronMenu(Menu& menu) {
    menu.addItem("Show Hidden Icons");
    menu.addItem(MenuItem::separator());
    menu.addItem("Settings\u2026");
  }
};

TEST_F(DodiRerDiagLookTextTest, RendersEveryCardAndNoticeInBothAppearancesThenTheMenuTitles) {
  turnOn();
  askForText();
  const std::size_t windowsBefore = driver.desktop().windows().size();

  DodiRerDiagLook::renderTextIfAsked(&DodiRerDiagLookTextTest::chevronMenu);

  EXPECT_FALSE(markerLeft());
  std::vector<std::string> expected = tagsFor("light");
  const auto dark = tagsFor("dark");
  expected.insert(expected.end(), dark.begin(), dark.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_THAT(tags(), ElementsAreArray(expected));
  EXPECT_EQ(expected.size(), 24u);

  const std::string text = log();
  const auto started = text.find("LOOK rendering Welcome beats + hide notices (RENDER_TEXT)\n");
  const auto titles = text.find("LOOK \u2039 menu titles: Show Hidden Icons | --- | Settings\u2026\n");
  ASSERT_NE(started, std::string::npos);
  ASSERT_NE(titles, std::string::npos);
  EXPECT_LT(started, titles);

  // Nothing was put on screen for the pictures.
  EXPECT_EQ(driver.desktop().windows().size(), windowsBefore);

  // One look per marker.
  DodiRerDiagLook::renderTextIfAsked(&DodiRerDiagLookTextTest::chevronMenu);
  EXPECT_EQ(occurrences(log(), "LOOK rendering"), 1);
}

TEST_F(DodiRerDiagLookTextTest, WithoutAManagerTheMenuLineEndsAfterTheColon) {
  turnOn();
  askForText();
  DodiRerDiagLook::renderTextIfAsked({});
  EXPECT_THAT(log(), HasSubstr("LOOK \u2039 menu titles: \n"));
}

TEST_F(DodiRerDiagLookTextTest, AMarkerLeftWhileDiagnosticsAreOffWaitsForThem) {
  askForText();
  DodiRerDiagLook::renderTextIfAsked(&DodiRerDiagLookTextTest::chevronMenu);
  EXPECT_TRUE(markerLeft());
  EXPECT_THAT(tags(), IsEmpty());

  turnOn();
  DodiRerDiagLook::renderTextIfAsked(&DodiRerDiagLookTextTest::chevronMenu);
  EXPECT_FALSE(markerLeft());
  EXPECT_EQ(tags().size(), 24u);
}

// Once the run's picture budget is spent the look keeps no pictures, but still uses up its
// marker and writes its lines.
TEST_F(DodiRerDiagLookTextTest, NoPicturesOnceTheBudgetIsSpent) {
  turnOn();
  for (int i = 0; i < 400; ++i) DodiRerDiag::save(nullptr, nullptr, "spent");
  askForText();
  DodiRerDiagLook::renderTextIfAsked(&DodiRerDiagLookTextTest::chevronMenu);
  EXPECT_THAT(tags(), IsEmpty());
  EXPECT_FALSE(markerLeft());
  EXPECT_THAT(log(), HasSubstr("LOOK \u2039 menu titles: Show Hidden Icons | --- | Settings\u2026\n"));
}

}  // namespace
