/*
 * Pins the exact sentences and settings paths shown to a user who has to grant a permission. Each
 * builder takes a flag as its last argument, and for the accessibility page that flag picks which
 * of two page names appears.
 */
#include "app/PermissionGuide.h"

#include <gtest/gtest.h>

namespace {

using PermissionGuide::Page;

// Names carry U+00A0 between their words so that a line break cannot split them, while the spaces
// around the arrows stay ordinary. A plain space typed into an expected name looks the same but
// fails.
TEST(PermissionGuideTest, StepsNameThePathWithUnbrokenNames) {
  EXPECT_EQ(PermissionGuide::steps(Page::accessibility, false),
            "In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Accessibility, turn on the switch next to "
            "Quorvel.");
  EXPECT_EQ(PermissionGuide::path(Page::accessibility, true),
            "System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Device\u00A0Control\u00A0and\u00A0Data\u00A0Access");
  EXPECT_EQ(PermissionGuide::steps(Page::automation, true),
            "In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Automation, click the arrow next to Quorvel "
            "and turn on Notes.");
  EXPECT_EQ(PermissionGuide::path(Page::screenRecording, true),
            "System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Screen\u00A0&\u00A0System\u00A0Audio\u00A0Recording");
}

TEST(PermissionGuideTest, FinderTextNamesFinderAndOnlyItNamesFinder) {
  EXPECT_EQ(PermissionGuide::finderOffText(false),
            "Quorvel opens Get Info windows through Finder.  In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security "
            "\u25B8 Automation, click the arrow next to Quorvel and turn on Finder.");
  EXPECT_EQ(PermissionGuide::path(Page::inputMonitoring, false),
            "System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Input\u00A0Monitoring");
  EXPECT_EQ(PermissionGuide::steps(Page::automation, false).find("Finder"), std::string::npos);
}

}  // namespace
