#include "app/InstalledCopyHandoff.h"

#include <gtest/gtest.h>

namespace {

using std::nullopt;
using std::optional;
using std::string;

struct HandoffCase {
  const char* name;
  string runningPath;
  optional<string> runningID;
  optional<string> installedID;
  optional<string> runningBuild;
  optional<string> installedBuild;
  optional<string> originalPath;
  bool expected;
};

void PrintTo(const HandoffCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kInstalled = "/Applications/Quorvel.app";
constexpr const char* kId = "com.ovtek.Quorvel";

class HandoffTable : public ::testing::TestWithParam<HandoffCase> {};

TEST_P(HandoffTable, DecidesInTheGivenOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(InstalledCopyHandoff::shouldHandOff(c.runningPath, kInstalled, c.runningID, c.installedID, c.runningBuild,
                                                c.installedBuild, c.originalPath),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffTable,
    ::testing::Values(
        HandoffCase{"EqualBuildsHandOff", "/Users/a/Downloads/Quorvel.app", kId, kId, "120", "120", nullopt, true},
        HandoffCase{"OlderInstalledStays", "/Users/a/Downloads/Quorvel.app", kId, kId, "120", "119", nullopt, false},
        HandoffCase{"NewerInstalledHandsOff", "/Users/a/Downloads/Quorvel.app", kId, kId, "120", "121", nullopt, true},
        HandoffCase{"RunningFromInstalledStays", kInstalled, kId, kId, "120", "121", nullopt, false},
        HandoffCase{"NothingInstalled", "/Users/a/Downloads/Quorvel.app", kId, nullopt, "120", nullopt, nullopt, false},
        HandoffCase{"OtherIdentifier", "/Users/a/Downloads/Quorvel.app", kId, "com.other.App", "1", "2", nullopt, false},
        HandoffCase{"EmptyRunningIdentifier", "/Users/a/Downloads/Quorvel.app", "", "", "1", "2", nullopt, false},
        HandoffCase{"DottedRunningBuild", "/Users/a/Downloads/Quorvel.app", kId, kId, "1.4.2", "200", nullopt, false},
        HandoffCase{"DottedInstalledBuild", "/Users/a/Downloads/Quorvel.app", kId, kId, "1", "1.4.2", nullopt, false},
        HandoffCase{"PlusSignParses", "/Users/a/Downloads/Quorvel.app", kId, kId, "7", "+7", nullopt, true},
        HandoffCase{"EmptyRunningBuild", "/Users/a/Downloads/Quorvel.app", kId, kId, "", "7", nullopt, false},
        HandoffCase{"MissingInstalledBuild", "/Users/a/Downloads/Quorvel.app", kId, kId, "7", nullopt, nullopt, false},
        HandoffCase{"BuildBeyond64Bits", "/Users/a/Downloads/Quorvel.app", kId, kId, "7", "9223372036854775808", nullopt,
                    false},
        HandoffCase{"TranslocatedFromApplicationsStays", "/private/var/folders/x/AppTranslocation/AB/d/Quorvel.app", kId,
                    kId, "1", "1", string(kInstalled), false},
        HandoffCase{"TranslocatedFromElsewhereHandsOff", "/private/var/folders/x/AppTranslocation/AB/d/Quorvel.app", kId,
                    kId, "1", "1", string("/Users/a/Downloads/Quorvel.app"), true},
        HandoffCase{"TranslocatedWithoutOriginalStays", "/private/var/folders/x/AppTranslocation/AB/d/Quorvel.app", kId,
                    kId, "1", "1", nullopt, false}),
    [](const auto& info) { return string(info.param.name); });

TEST(BuildNumber, ParsesOnlyPlainSignedDecimals) {
  EXPECT_EQ(InstalledCopyHandoff::parseBuildNumber("120"), 120);
  EXPECT_EQ(InstalledCopyHandoff::parseBuildNumber("+7"), 7);
  EXPECT_EQ(InstalledCopyHandoff::parseBuildNumber("-3"), -3);
  EXPECT_EQ(InstalledCopyHandoff::parseBuildNumber("-9223372036854775808"), INT64_MIN);
  for (const char* bad : {"", "+", "-", "1.0", " 1", "1 ", "0x10", "١٢", "9223372036854775808", "++1"}) {
    EXPECT_FALSE(InstalledCopyHandoff::parseBuildNumber(bad).has_value()) << bad;
  }
}

}  // namespace
