#include "mail/controller/MailSearch.h"

#include "mail/controller/MailFilter.h"
#include "mail/windows/dropdown/MailFolderAutoExpand.h"
#include "tests/mail/support/MailPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;

namespace {

Envelope envelope(std::string id, std::string from, std::string subject, std::string snippet, platform::Date date,
                  std::string accountId = "gmail:1") {
  Envelope e;
  e.accountId = std::move(accountId);
  e.id = std::move(id);
  e.from = std::move(from);
  e.subject = std::move(subject);
  e.snippet = std::move(snippet);
  e.date = date;
  return e;
}

std::vector<std::string> ids(const std::vector<Envelope>& envelopes) {
  std::vector<std::string> out;
  for (const Envelope& e : envelopes) out.push_back(e.id);
  return out;
}

TEST(MailSearchTest, RankedFilterScoresSenderStartSenderSubjectThenTheRest) {
  // Newest first in the input, so the ranking has to beat the dates.
  const std::vector<Envelope> envelopes = {
      envelope("snippet", "Ann", "Weekend", "Bob said hi", 400),
      envelope("subject", "Ann", "Bob's party", "", 300),
      envelope("middle", "Jim Bobson", "Hello", "", 200),
      envelope("start", "Bob Smith", "Hello", "", 100),
      envelope("none", "Carl", "Nothing", "here", 500),
  };
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "bob")), (std::vector<std::string>{"start", "middle", "subject", "snippet"}));
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "BOB")), ids(MailSearch::rankedFilter(envelopes, "bob")));
}

TEST(MailSearchTest, EveryWordMustMatchButFieldsNeverRunTogether) {
  const std::vector<Envelope> envelopes = {
      envelope("spread", "Smith", "Re: lunch", "", 100),
      envelope("joined", "ab", "cd", "", 200),
      envelope("unicode", "ÉMILE Dupont", "Réunion", "", 50),
  };
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "smith re:")), std::vector<std::string>{"spread"});
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "bc")), std::vector<std::string>{});
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "émile réunion")), std::vector<std::string>{"unicode"});
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "e\u0301mile")), std::vector<std::string>{"unicode"});
  EXPECT_TRUE(MailSearch::rankedFilter(envelopes, "   \n\t").empty());
  EXPECT_TRUE(MailSearch::rankedFilter(envelopes, "").empty());
}

TEST(MailSearchTest, EqualScoresGoNewestFirstAndEqualDatesKeepInputOrder) {
  const std::vector<Envelope> envelopes = {
      envelope("old", "Bob A", "", "", 100),
      envelope("tie1", "Bob B", "", "", 200),
      envelope("tie2", "Bob C", "", "", 200),
  };
  EXPECT_EQ(ids(MailSearch::rankedFilter(envelopes, "bob")), (std::vector<std::string>{"tie1", "tie2", "old"}));
}

TEST(MailSearchTest, FilterKeepsOneAccountNewestFirst) {
  const std::vector<Envelope> envelopes = {
      envelope("1", "", "", "", 100, "gmail:a"),
      envelope("1", "", "", "", 300, "imap:b@x.org"),  // same id in another account
      envelope("2", "", "", "", 200, "gmail:a"),
      envelope("3", "", "", "", 200, "gmail:a"),
  };
  EXPECT_EQ(ids(MailFilter::envelopes(envelopes, "gmail:a")), (std::vector<std::string>{"2", "3", "1"}));
  EXPECT_EQ(ids(MailFilter::envelopes(envelopes, "imap:b@x.org")), std::vector<std::string>{"1"});
  EXPECT_TRUE(MailFilter::envelopes(envelopes, "gmail:nobody").empty());
  EXPECT_TRUE(MailFilter::envelopes(envelopes, "GMAIL:A").empty());
  const std::vector<Envelope> all = MailFilter::envelopes(envelopes, std::nullopt);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].accountId, "imap:b@x.org");
}

TEST(MailSearchTest, FoldersWithUnreadMailOpenByThemselves) {
  const std::vector<AccountFilterItem> items = {
      {std::nullopt, "All Accounts · 12", "All Accounts", 12, true},
      {"gmail:a", "a@x.org · 0", "a@x.org", 0, true},
      {"imap:b", "b@x.org · 4", "b@x.org", 4, false},
  };
  EXPECT_EQ(MailFolderAutoExpand::expandedIDs(items), (std::set<std::string>{"imap:b"}));
  EXPECT_TRUE(MailFolderAutoExpand::expandedIDs({items[0], items[1]}).empty());
}

}  // namespace
