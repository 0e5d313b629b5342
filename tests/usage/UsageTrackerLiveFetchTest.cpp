/*
 * Lets the tracker fetch Copilot and Codex usage over HTTPS from a stub and checks the resulting
 * cards, the spacing between requests and the number of redraws; the last test covers the provider
 * list, which follows the settings and the stored token. make() lets the launch fetches finish
 * before it points the readers at the stub, so sent() counts what the test itself caused.
 * refreshNow() starts a refresh and runs the driver until the answers are applied. Tests that
 * check the state in between call refresh() and leave the driver alone.
 */
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "mail/auth/TokenStore.h"
#include "platform/Calendar.h"
#include "platform/posix/HttpClient.h"
#include "tests/support/HttpsStub.h"
#include "tests/usage/UsageTrackerWorld.h"
#include "usage/CopilotCardMath.h"

#include <gtest/gtest.h>

using namespace usage;
using testsupport::HttpsStub;
using S = ApiBillingCardState;

namespace {

// to_string writes plain decimals, never an exponent: 7.5 becomes 7.500000 and 1e300 a long run of
// digits, both valid JSON numbers.
std::string items(double gross, double net) {
  return R"({"usageItems":[{"grossQuantity":)" + std::to_string(gross) + R"(,"netAmount":)" + std::to_string(net) + "}]}";
}

// A primary window of 5 hours (18000 s) at 40 % and a secondary one of 7 days (604800 s) at 10 %,
// with 2 resets available.
constexpr const char* kCodexAnswer =
    R"({"rate_limit":{"primary_window":{"used_percent":40,"limit_window_seconds":18000},)"
    R"("secondary_window":{"used_percent":10,"limit_window_seconds":604800}},"rate_limit_reset_credits":{"available_count":2}})";

class UsageTrackerLiveFetchTest : public UsageTrackerWorldTest {
 protected:
  void SetUp() override {
    UsageTrackerWorldTest::SetUp();
    // The stub's certificate authority must be known before a tracker connects. The setting
    // belongs to the whole program, so TearDown withdraws it.
    posix::HttpClient::setTrustedCAFileForTesting(stub.caFile());
    // The first scan waits behind the stored back-off, so no probe runs.
    defaults().set("settings.usageLiveBackoffUntil", platform::Value(platform::DateValue{now() + 7200}));
  }
  void TearDown() override {
    // The stub belongs to this class and is destroyed before the base's members, so the tracker is
    // released here while the stub and its certificate setting are still in place.
    tracker.reset();
    posix::HttpClient::setTrustedCAFileForTesting(std::nullopt);
    UsageTrackerWorldTest::TearDown();
  }

  // A tracker whose readers ask the stub; its launch fetches are done.
  UsageTrackerController& make() {
    tracker = std::make_unique<UsageTrackerController>();
    driver.runUntilIdle();
    // Set after the launch work has drained, so those fetches are not recorded by the stub.
    // Calling this again installs fresh readers, which also drops their back-off.
    tracker->setLiveReadersForTesting(stub.origin(), stub.origin(), LiveReaderTimeouts{});
    return *tracker;
  }
  // Writes settings only; a running tracker's card follows at its next refresh.
  static void copilot(bool enabled, const std::string& name, CopilotPlan plan = CopilotPlan::pro) {
    defaults().set("settings.copilotApiBillingEnabled", platform::Value(enabled));
    defaults().set("settings.copilotUsername", platform::Value(name));
    AppSettings::shared().setCopilotPlan(plan);
  }
  // Copilot answers per user, from the premium-request endpoint (the other reports nothing).
  void billing(std::function<HttpsStub::Answer(const std::string& user)> byUser) {
    stub.setResponder([byUser](const HttpsStub::Request& request) {
      // One Copilot fetch asks two endpoints, so sent() rises by 2 for each. This one answers with
      // an empty object, and the figures come from the other.
      if (request.target.find("/ai_credit/") != std::string::npos) return HttpsStub::json(200, "{}");
      // For a target such as /users/octo/..., the name starts at index 7 and runs to the next
      // slash, giving octo.
      const auto start = std::string("/users/").size();
      return byUser(request.target.substr(start, request.target.find('/', start) - start));
    });
  }
  void billingAnswer(HttpsStub::Answer answer) {
    billing([answer](const std::string&) { return answer; });
  }
  // With userInitiated false the refresh respects the spacing between fetches; with true it goes
  // out at once.
  void refreshNow(bool userInitiated = true) {
    tracker->refresh(userInitiated);
    driver.runUntilIdle();
  }
  std::size_t sent() const { return stub.requests().size(); }

  HttpsStub stub;
};

TEST_F(UsageTrackerLiveFetchTest, CopilotUsageBecomesTheCardWithThePlansNumbers) {
  ASSERT_TRUE(mail::TokenStore::set("tok", "copilot.pat", "octo"));
  make();
  const platform::Date resetAt = *CopilotCardMath::copilotResetDate(now(), platform::Calendar::current());
  // The percentage is the gross quantity over the plan's allowance, rounded: 300 of 1500 is 20,
  // 7.5 of 200 is 3.75 and becomes 4, and 14000 of 7000 is 200. Free has no allowance and so no
  // percentage, and 1e300 is held at the largest int instead of overflowing.
  const struct {
    CopilotPlan plan;
    double gross;
    S expected;
  } cases[] = {
      {CopilotPlan::pro, 300, {S::Usage{1.5, 300, 1500, 20, "Pro", resetAt}}},
      {CopilotPlan::student, 7.5, {S::Usage{1.5, 7.5, 200, 4, "Student", resetAt}}},
      {CopilotPlan::free, 50, {S::Usage{1.5, 50, std::nullopt, std::nullopt, "Free", resetAt}}},
      {CopilotPlan::proPlus, 14000, {S::Usage{1.5, 14000, 7000, 200, "Pro+", resetAt}}},  // not clamped
      {CopilotPlan::max, 1e300, {S::Usage{1.5, 1e300, 20000, std::numeric_limits<int>::max(), "Max", resetAt}}},
  };
  for (const auto& c : cases) {
    // The spaces around the name are trimmed: the token is stored under octo, and the fetch still
    // finds it.
    copilot(true, " octo ", c.plan);
    billingAnswer(HttpsStub::json(200, items(c.gross, 1.5)));
    refreshNow();
    EXPECT_EQ(tracker->copilotCardState(), c.expected) << rawValue(c.plan);
    EXPECT_EQ(tracker->snapshot()->copilot, c.expected);
  }
  // Switching billing off removes the card at once.
  copilot(false, "octo");
  const auto redraws = tracker->redrawCountForTesting();
  // The driver is not run, so the card must vanish within the call itself, with a single redraw.
  tracker->refresh(false);
  EXPECT_EQ(tracker->copilotCardState(), std::nullopt);
  EXPECT_EQ(tracker->snapshot()->copilot, std::nullopt);
  EXPECT_EQ(tracker->redrawCountForTesting(), redraws + 1);
}

TEST_F(UsageTrackerLiveFetchTest, CopilotFetchesAreSpacedAndFollowTheName) {
  ASSERT_TRUE(mail::TokenStore::set("tok", "copilot.pat", "old"));
  ASSERT_TRUE(mail::TokenStore::set("tok", "copilot.pat", "new"));
  make();
  // The quantity depends on the user, so the percentage shows whose answer was used: 150 of 1500
  // is 10 % for old, 300 is 20 % for new.
  billing([](const std::string& user) { return HttpsStub::json(200, items(user == "old" ? 150 : 300, 1)); });
  copilot(true, "old");
  refreshNow(false);
  EXPECT_EQ(sent(), 2u);
  ASSERT_TRUE(tracker->copilotCardState());
  EXPECT_EQ(std::get<S::Usage>(tracker->copilotCardState()->kind).usedPercent, 10);
  // The spacing is 600 s: one second short of it sends nothing, and the next second releases
  // another pair of requests.
  driver.advance(599);
  refreshNow(false);
  EXPECT_EQ(sent(), 2u);
  driver.advance(1);
  refreshNow(false);
  EXPECT_EQ(sent(), 4u);

  // A name change fetches at once; the answer for the old name, still on its way, is dropped
  // (the new name's failure keeps the card it had).
  billing([](const std::string& user) { return HttpsStub::json(user == "old" ? 200 : 500, items(1500, 1)); });
  // Starts a fetch for old and leaves it unanswered, so that the name changes while the request is
  // under way.
  tracker->refresh(true);
  copilot(true, "new");
  tracker->refresh(false);
  driver.runUntilIdle();
  // Four earlier requests, two for old and two for new: the changed name overrides the spacing
  // even though this refresh is not the user's.
  EXPECT_EQ(sent(), 8u);
  // The late answer for old would have shown 1500 of 1500, or 100 %, so staying at 10 proves that
  // it was dropped.
  EXPECT_EQ(std::get<S::Usage>(tracker->copilotCardState()->kind).usedPercent, 10);
  billing([](const std::string&) { return HttpsStub::json(200, items(300, 1)); });
  refreshNow();
  EXPECT_EQ(std::get<S::Usage>(tracker->copilotCardState()->kind).usedPercent, 20);

  // A blank name fetches nothing and leaves the card as it was.
  copilot(true, "  \n");
  const std::size_t before = sent();
  refreshNow();
  EXPECT_EQ(sent(), before);
  EXPECT_EQ(std::get<S::Usage>(tracker->copilotCardState()->kind).usedPercent, 20);
}

TEST_F(UsageTrackerLiveFetchTest, CopilotFailuresGiveWayToAGoodCardOnlySlowly) {
  ASSERT_TRUE(mail::TokenStore::set("tok", "copilot.pat", "octo"));
  make();
  copilot(true, "octo");
  // Without a good card each failure shows as its own state.
  const struct {
    HttpsStub::Answer answer;
    S expected;
  } bare[] = {
      {HttpsStub::json(429, "{}", {{"Retry-After", "30"}}), {S::RateLimited{1}}},
      {HttpsStub::json(429, "{}", {{"Retry-After", "61"}}), {S::RateLimited{2}}},
      {HttpsStub::json(429, "{}"), {S::RateLimited{std::nullopt}}},
      {HttpsStub::json(500, "{}"), {S::NoDataYet{}}},
      {HttpsStub::json(403, "{}"), {S::AuthFailure{403}}},
      {HttpsStub::json(200, "{}"), {S::OrgBilledOrNoUsage{}}},
  };
  for (const auto& c : bare) {
    tracker->setLiveReadersForTesting(stub.origin(), stub.origin(), LiveReaderTimeouts{});  // a fresh back-off
    billingAnswer(c.answer);
    refreshNow();
    EXPECT_EQ(tracker->copilotCardState(), c.expected) << c.answer.status;
  }

  // A good card survives two refusals in a row and gives way on the third; a success in
  // between starts the count again. Throttles and failures keep it.
  billingAnswer(HttpsStub::json(200, items(300, 2)));
  refreshNow();
  const auto good = tracker->copilotCardState();
  ASSERT_TRUE(good && std::holds_alternative<S::Usage>(good->kind));
  // The flag says whether the good card is still shown after the step. The success in the middle
  // clears the two refusals before it, so the last three 401s count 1, 2, 3 and the third replaces
  // the card.
  const std::pair<HttpsStub::Answer, bool> steps[] = {
      {HttpsStub::json(401, "{}"), true},  {HttpsStub::json(500, "{}"), true}, {HttpsStub::json(401, "{}"), true},
      {HttpsStub::json(200, items(300, 2)), true}, {HttpsStub::json(401, "{}"), true}, {HttpsStub::json(401, "{}"), true},
      {HttpsStub::json(401, "{}"), false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    billingAnswer(steps[i].first);
    refreshNow();
    EXPECT_EQ(tracker->copilotCardState() == good, steps[i].second) << i;
  }
  EXPECT_EQ(tracker->copilotCardState(), (S{S::AuthFailure{401}}));
  EXPECT_EQ(tracker->copilotConsecutiveAuthFailures(), 3);

  // The same answer again draws nothing.
  billingAnswer(HttpsStub::json(200, items(300, 2)));
  refreshNow();
  // Counted after the first success, because that one replaces the refusal card and does redraw.
  const auto redraws = tracker->redrawCountForTesting();
  refreshNow();
  EXPECT_EQ(tracker->redrawCountForTesting(), redraws);
}

TEST_F(UsageTrackerLiveFetchTest, CodexFetchesAreSpacedByTheRefreshIntervalAndAtLeastTwoMinutes) {
  writeFile(".codex/auth.json", R"({"tokens":{"access_token":"tok"}})");
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::json(200, kCodexAnswer); });
  // The spacing is the larger of the refresh setting and 120 s: a setting of 60 gives 120, and 600
  // stays 600.
  for (const auto& [refreshSeconds, spacing] : {std::pair{60, 120}, std::pair{600, 600}}) {
    defaults().set("settings.usageRefreshSeconds", platform::Value(std::int64_t{refreshSeconds}));
    make();
    tracker->refresh(true);
    driver.runUntilIdle();
    // The stub keeps its record across both passes, so counts are compared with this baseline and
    // not with fixed totals. The user's refresh just before it also starts the spacing.
    const std::size_t first = sent();
    driver.advance(spacing - 1);
    refreshNow(false);
    EXPECT_EQ(sent(), first) << refreshSeconds;
    driver.advance(1);
    refreshNow(false);
    EXPECT_EQ(sent(), first + 1) << refreshSeconds;
    // A user's refresh fetches at once.
    refreshNow(true);
    EXPECT_EQ(sent(), first + 2) << refreshSeconds;
  }
}

TEST_F(UsageTrackerLiveFetchTest, TheCodexResetsFollowTheirIndicator) {
  writeFile(".codex/auth.json", R"({"tokens":{"access_token":"tok"}})");
  std::string body = kCodexAnswer;
  // The body is captured by reference, so assigning to it later changes the following answers. An
  // enqueued answer is served once, ahead of this responder.
  stub.setResponder([&body](const HttpsStub::Request&) { return HttpsStub::json(200, body); });
  defaults().set("settings.codexResetsIndicatorEnabled", platform::Value(true));
  make();
  refreshNow();
  EXPECT_EQ(tracker->codexResetsAvailable(), 2);
  ASSERT_TRUE(tracker->snapshot() && tracker->snapshot()->codex);
  EXPECT_EQ(tracker->snapshot()->codex->resetsAvailable, 2);
  EXPECT_EQ(tracker->snapshot()->codex->primaryPercent, 40);

  // A failed call keeps the count; an answer with no usage and the same count draws nothing.
  stub.enqueue(HttpsStub::json(500, "{}"));
  refreshNow();
  EXPECT_EQ(tracker->codexResetsAvailable(), 2);
  // The count is unchanged and the usage windows are missing, so there is nothing new to show and
  // the redraw counter must stand still.
  body = R"({"rate_limit_reset_credits":{"available_count":2}})";
  auto redraws = tracker->redrawCountForTesting();
  refreshNow();
  EXPECT_EQ(tracker->redrawCountForTesting(), redraws);
  // A refused sign-in clears it.
  stub.enqueue(HttpsStub::json(401, "{}"));
  refreshNow();
  EXPECT_EQ(tracker->codexResetsAvailable(), std::nullopt);
  refreshNow();
  EXPECT_EQ(tracker->codexResetsAvailable(), 2);

  // Turning the indicator off clears the count at once and draws again.
  defaults().set("settings.codexResetsIndicatorEnabled", platform::Value(false));
  redraws = tracker->redrawCountForTesting();
  // Checked before the driver runs: clearing the count does not wait for a network answer.
  tracker->refresh(false);
  EXPECT_EQ(tracker->codexResetsAvailable(), std::nullopt);
  EXPECT_EQ(tracker->snapshot()->codex->resetsAvailable, std::nullopt);
  EXPECT_EQ(tracker->redrawCountForTesting(), redraws + 1);
  // Whatever was still pending now lands, and it must not bring the count back while the indicator
  // is off.
  driver.runUntilIdle();
  EXPECT_EQ(tracker->codexResetsAvailable(), std::nullopt);
  // Turning it on again fetches at once, within the spacing.
  defaults().set("settings.codexResetsIndicatorEnabled", platform::Value(true));
  const std::size_t beforeOn = sent();
  // Not a user refresh and no time has passed, so the extra request comes from the indicator being
  // switched on again.
  refreshNow(false);
  EXPECT_EQ(sent(), beforeOn + 1);
  EXPECT_EQ(tracker->codexResetsAvailable(), 2);
  // Turning Codex off forgets the live usage too.
  defaults().set("settings.codexTrackerEnabled", platform::Value(false));
  const std::size_t before = sent();
  // With Codex off the refresh sends no request, and the usage kept from earlier answers is
  // dropped.
  refreshNow(false);
  EXPECT_EQ(tracker->codexLiveUsage(), std::nullopt);
  EXPECT_EQ(sent(), before);
}

}  // namespace

namespace {

TEST_F(UsageTrackerLiveFetchTest, TheProviderListKeepsItsSevenEntriesInOrder) {
  using PS = ProviderConnectionStatus;
  make();
  // Joins id, name and source type into one string per entry, so a single comparison covers the
  // contents as well as the order.
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& d : tracker->providerDescriptors()) out.push_back(d.id + "/" + d.displayName + "/" + std::string(rawValue(d.sourceType)));
    return out;
  };
  const std::vector<std::string> order{"claude/Claude/terminalLog",  "codex/Codex/terminalLog",     "manual/Manual Plan/manualPlan",
                                       "copilot/GitHub Copilot/apiBilling", "cursor/Cursor/terminalLog", "gemini/Gemini/terminalLog",
                                       "antigravity/Antigravity/terminalLog"};
  EXPECT_EQ(ids(), order);
  auto list = tracker->providerDescriptors();
  EXPECT_EQ(list[0].sourceDetail, "Reads `claude /usage` locally");
  EXPECT_EQ(list[1].sourceDetail, "Reads ~/.codex sessions locally");
  EXPECT_TRUE(list[0].isEnabled && list[1].isEnabled);
  EXPECT_EQ(list[2].status, PS{PS::Disabled{}});
  // With billing off and no token the status is Not Connected; Disabled appears further down, once
  // a token exists.
  EXPECT_EQ(list[3].status, (PS{PS::Unavailable{"Not Connected"}}));
  EXPECT_EQ(list[3].sourceDetail, "Reads your GitHub Copilot billing via API");
  EXPECT_FALSE(list[3].isEnabled || list[3].isAvailable);
  for (std::size_t i = 4; i < 7; ++i) {
    EXPECT_EQ(list[i].status, (PS{PS::Unavailable{"No local usage data on this Mac"}}));
    EXPECT_FALSE(list[i].isEnabled || list[i].isAvailable);
    EXPECT_EQ(list[i].sourceDetail, "");
  }

  // Copilot: switched on without a token, with one, then off.
  copilot(true, "octo");
  // The descriptors are a snapshot of the moment and are fetched again after each change of
  // settings.
  list = tracker->providerDescriptors();
  EXPECT_EQ(list[3].status, (PS{PS::Unavailable{"Not Connected"}}));
  EXPECT_TRUE(list[3].isEnabled);
  EXPECT_FALSE(list[3].isAvailable);
  ASSERT_TRUE(mail::TokenStore::set("tok", "copilot.pat", "octo"));
  // Switched on and with a token, but nothing has been fetched yet, so it is idle and not
  // connected.
  EXPECT_EQ(tracker->providerDescriptors()[3].status, PS{PS::Idle{}});
  copilot(false, "octo");
  list = tracker->providerDescriptors();
  EXPECT_EQ(list[3].status, PS{PS::Disabled{}});
  // Availability follows the stored token and isEnabled follows the switch, so turning billing off
  // leaves the provider available.
  EXPECT_TRUE(list[3].isAvailable);

  // The manual plan, and Claude switched off.
  defaults().set("settings.manualUsageProviderEnabled", platform::Value(true));
  // A plan name of blanks counts as not set, while " Team " below is trimmed and accepted.
  defaults().set("settings.manualUsageProviderPlan", platform::Value(std::string(" \n")));
  EXPECT_EQ(tracker->providerDescriptors()[2].status, PS{PS::ManualNotSet{}});
  defaults().set("settings.manualUsageProviderPlan", platform::Value(std::string(" Team ")));
  list = tracker->providerDescriptors();
  EXPECT_EQ(list[2].status, PS{PS::Connected{}});
  EXPECT_EQ(list[2].reading->planLabel, "Team");
  defaults().set("settings.usageTrackerEnabled", platform::Value(false));
  list = tracker->providerDescriptors();
  EXPECT_EQ(list[0].status, PS{PS::Disabled{}});
  EXPECT_EQ(list[0].reading, std::nullopt);
  // Switching providers on or off changes their status but neither removes nor reorders entries.
  EXPECT_EQ(ids(), order);
}

}  // namespace
