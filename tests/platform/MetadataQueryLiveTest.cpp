#include "platform/MetadataQuery.h"

#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class MetadataQueryLiveTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    std::filesystem::create_directories(home() + "/Projects/web");
    writeFile("Projects/report-2025.txt", "old");
    query = std::make_unique<MetadataQuery>();
    query->searchScopes = {MetadataQuery::kUserHomeScope};
    query->predicate = MetadataQuery::Predicate{MetadataQuery::kFSName,
                                                MetadataQuery::Operator::likeIgnoringCaseAndDiacritics, "*report*"};
    query->sortKey = MetadataQuery::SortKey{MetadataQuery::kLastUsedDate, false};
    query->notificationBatchingInterval = 0.2;
    auto& center = NotificationCenter::shared();
    for (const char* name : {MetadataQuery::kDidFinishGatheringNotification, MetadataQuery::kDidUpdateNotification}) {
      observers.push_back(center.addObserver(name, [this](const Notification& note) {
        if (note.object == query->identity()) heard.push_back(note.name);
      }));
    }
  }
  void TearDown() override {
    for (const auto token : observers) NotificationCenter::shared().removeObserver(token);
    query.reset();
    WorldTest::TearDown();
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < query->resultCount(); ++i) {
      out.push_back(*query->result(i)->at(MetadataQuery::kFSName).as<std::string>());
    }
    return out;
  }
  // The index learns of a change from the file system itself, on its own thread: run virtual
  // time in small steps until `done`, for at most two seconds of real time.
  bool advanceUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      driver.advance(0.25);
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  // Long enough for the watch thread to have reported any change: a third of a real second,
  // with virtual time moving past the batching interval meanwhile.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < deadline) {
      driver.advance(0.25);
      std::this_thread::yield();
    }
  }

  std::unique_ptr<MetadataQuery> query;
  std::vector<NotificationCenter::Token> observers;
  std::vector<std::string> heard;
};

constexpr const char* kFinished = MetadataQuery::kDidFinishGatheringNotification;
constexpr const char* kUpdated = MetadataQuery::kDidUpdateNotification;

TEST_F(MetadataQueryLiveTest, GathersOnceThenUpdatesWhenAChangeBelowTheScopeChangesTheResults) {
  ASSERT_TRUE(query->start());
  driver.advance(0.01);
  EXPECT_THAT(heard, ElementsAre(kFinished));
  EXPECT_THAT(names(), ElementsAre("report-2025.txt"));

  // A new match in a folder that already existed, then one in a folder made after gathering.
  writeFile("Projects/web/Report draft.md", "new");
  ASSERT_TRUE(advanceUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.back(), kUpdated);
  EXPECT_THAT(names(), UnorderedElementsAre("report-2025.txt", "Report draft.md"));

  std::filesystem::create_directories(home() + "/Later");
  settle();
  EXPECT_EQ(heard.size(), 2u);  // the new folder matches nothing, yet is watched from now on
  writeFile("Later/reports.csv", "x");
  ASSERT_TRUE(advanceUntil([&] { return names().size() == 3; }));

  // A change that leaves the results as they were posts nothing.
  const std::size_t before = heard.size();
  writeFile("Projects/unrelated.txt", "x");
  settle();
  EXPECT_EQ(heard.size(), before);

  std::filesystem::remove(home() + "/Projects/report-2025.txt");
  ASSERT_TRUE(advanceUntil([&] { return names().size() == 2; }));
  EXPECT_EQ(heard.back(), kUpdated);
}

TEST_F(MetadataQueryLiveTest, UpdatesWaitWhileDisabledAndNoneArriveAfterStop) {
  ASSERT_TRUE(query->start());
  driver.advance(0.01);
  ASSERT_THAT(heard, ElementsAre(kFinished));

  query->disableUpdates();
  writeFile("Projects/report-2026.txt", "new");
  settle();
  EXPECT_THAT(names(), ElementsAre("report-2025.txt"));  // what a reader sees stays put
  EXPECT_EQ(heard.size(), 1u);
  query->enableUpdates();
  EXPECT_EQ(heard.size(), 1u);  // never inside the enabling call
  ASSERT_TRUE(advanceUntil([&] { return heard.size() == 2; }));
  EXPECT_THAT(heard, ElementsAre(kFinished, kUpdated));
  EXPECT_THAT(names(), UnorderedElementsAre("report-2025.txt", "report-2026.txt"));

  query->stop();
  writeFile("Projects/report-2027.txt", "late");
  settle();
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
