#include "mail/controller/MailMarkAllRead.h"
#include "mail/model/GmailRowAction.h"
#include "platform/UserNotificationCenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mail {
namespace {

TEST(GmailRowActionTest, NotificationButtonIdentifiersMapExactly) {
  struct Case {
    std::string identifier;
    std::optional<GmailRowAction> action;
  };
  const std::vector<Case> cases = {
      {"com.ovtek.Tarnfold.gmail.action.markRead", GmailRowAction::markRead},
      {"com.ovtek.Tarnfold.gmail.action.archive", GmailRowAction::archive},
      {"com.ovtek.Tarnfold.gmail.action.trash", GmailRowAction::trash},
      {"com.ovtek.Tarnfold.gmail.action.spam", GmailRowAction::spam},
      {"com.ovtek.Tarnfold.gmail.action.markUnread", std::nullopt},
      {"com.ovtek.Tarnfold.gmail.action.Archive", std::nullopt},
      {"COM.OVTEK.TARNFOLD.GMAIL.ACTION.TRASH", std::nullopt},
      {"com.ovtek.Tarnfold.gmail.action.spam ", std::nullopt},
      {"", std::nullopt},
      {platform::kNotificationDefaultActionIdentifier, std::nullopt},
      {platform::kNotificationDismissActionIdentifier, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GmailRowActions::fromNotificationActionID(c.identifier), c.action) << c.identifier;
  }
  EXPECT_EQ(GmailRowActions::notificationActionID(GmailRowAction::markUnread), std::nullopt);
}

std::vector<std::string> ids(const std::string& prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(MailMarkAllReadTest, NextBatchKeepsOrderSkipsTriedAndCapsTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    std::set<std::string> tried;
    std::vector<std::string> expected;
  };
  const auto many = ids("t", 2500);
  const std::set<std::string> tried1999(many.begin(), many.begin() + 1999);
  const std::set<std::string> tried2000(many.begin(), many.begin() + 2000);
  const std::vector<Case> cases = {
      {"empty", {}, {}, {}},
      {"repeats and tried", {"a", "b", "a", "c"}, {"b"}, {"a", "c"}},
      {"one slot left", {"x", "y", "z"}, tried1999, {"x"}},
      {"run full", {"x", "y", "z"}, tried2000, {}},
      {"only tried ids", {"t1", "t2"}, {"t1", "t2"}, {}},
      {"2500 fresh ids", many, {}, std::vector<std::string>(many.begin(), many.begin() + 2000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MailMarkAllRead::nextBatch(c.listed, c.tried), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace mail
