#include "mail/model/MailProvider.h"

#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mail;

namespace {

class MailProviderTest : public testsupport::WorldTest {};

TEST_F(MailProviderTest, ResultsArriveOnTheMainQueueNeverInsideTheCall) {
  auto recording = std::make_shared<mailtest::RecordingMailProvider>();
  recording->envelopes.resize(5);
  recording->unreadCount = 7;
  std::shared_ptr<MailProvider> provider = recording;

  std::optional<MailResult<std::vector<Envelope>>> listed;
  std::optional<MailResult<std::int64_t>> unread;
  bool signedOut = false;
  provider->listInbox(3, [&](MailResult<std::vector<Envelope>> result) { listed = std::move(result); });
  provider->inboxUnreadCount([&](MailResult<std::int64_t> result) { unread = result; });
  provider->signOut([&] { signedOut = true; });
  EXPECT_FALSE(listed || unread || signedOut);

  driver.runUntilIdle();
  ASSERT_TRUE(listed && listed->has_value());
  EXPECT_EQ((*listed)->size(), 3u);
  ASSERT_TRUE(unread && unread->has_value());
  EXPECT_EQ(**unread, 7);
  EXPECT_TRUE(signedOut);
  EXPECT_EQ(recording->calls, (std::vector<std::string>{"listInbox:3", "inboxUnreadCount", "signOut"}));
}

TEST_F(MailProviderTest, FailuresComeBackAsMailErrorValues) {
  auto recording = std::make_shared<mailtest::RecordingMailProvider>();
  recording->failures.emplace("markRead", MailError::insufficientScope());
  recording->failures.emplace("getProfile", MailError::http(-1, ""));
  std::shared_ptr<MailProvider> provider = recording;

  std::optional<MailResult<void>> marked;
  std::optional<MailResult<void>> archived;
  std::optional<MailResult<GmailProfile>> profile;
  provider->markRead("m1", [&](MailResult<void> result) { marked = result; });
  provider->archive("m1", [&](MailResult<void> result) { archived = result; });
  provider->getProfile([&](MailResult<GmailProfile> result) { profile = result; });
  driver.runUntilIdle();

  ASSERT_TRUE(marked && archived && profile);
  EXPECT_EQ(marked->error(), MailError::insufficientScope());
  EXPECT_TRUE(archived->has_value());
  EXPECT_EQ(profile->error().kind, MailError::Kind::http);
  EXPECT_EQ(profile->error().status, -1);
}

TEST_F(MailProviderTest, ProvidersWithoutPushGiveNoWatchAndCloseAtOnce) {
  auto recording = std::make_shared<mailtest::RecordingMailProvider>();
  std::shared_ptr<MailProvider> provider = recording;
  int changes = 0;
  bool answered = false;
  std::shared_ptr<MailboxWatch> watch = std::make_shared<MailboxWatch>([] {});
  provider->startInboxWatch([&] { ++changes; }, [&](std::shared_ptr<MailboxWatch> given) {
    answered = true;
    watch = std::move(given);
  });
  bool closed = false;
  provider->closeIdleConnection([&] { closed = true; });
  EXPECT_FALSE(answered || closed);
  driver.advance(60);
  EXPECT_TRUE(answered);
  EXPECT_EQ(watch, nullptr);
  EXPECT_TRUE(closed);
  EXPECT_EQ(changes, 0);
}

TEST_F(MailProviderTest, WatchStopsOnceAndKeepsRunningWhenReleased) {
  int stops = 0;
  auto watch = std::make_shared<MailboxWatch>([&] { ++stops; });
  EXPECT_FALSE(watch->stopped());
  watch->stop();
  EXPECT_TRUE(watch->stopped());
  watch->stop();
  EXPECT_EQ(stops, 1);

  int released = 0;
  { MailboxWatch dropped([&] { ++released; }); }
  EXPECT_EQ(released, 0);

  // A stop from inside its own callback does not run the callback again.
  int reentrant = 0;
  std::shared_ptr<MailboxWatch> self;
  self = std::make_shared<MailboxWatch>([&] {
    ++reentrant;
    self->stop();
  });
  self->stop();
  EXPECT_EQ(reentrant, 1);
}

TEST_F(MailProviderTest, SendResultDecodesBothRequiredStrings) {
  const auto result = SendResult::fromJson(R"({"id":"a","threadId":"b","labelIds":["SENT"]})");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->id, "a");
  EXPECT_EQ(result->threadId, "b");
  for (const char* json : {R"({"id":"a"})", R"({"id":"a","threadId":null})", R"({"id":1,"threadId":"b"})", "[]", "x"}) {
    const auto failed = SendResult::fromJson(json);
    ASSERT_FALSE(failed.has_value()) << json;
    EXPECT_EQ(failed.error().kind, MailError::Kind::decode);
  }
}

}  // namespace
