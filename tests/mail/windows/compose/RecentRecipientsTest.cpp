#include "mail/windows/compose/RecentRecipients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;
using Entries = std::vector<std::string>;

namespace {

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(RecentRecipientsTest, EntriesFromNamesAndAddresses) {
  using Opt = std::optional<std::string>;
  const struct {
    Opt name;
    std::string address;
    Opt expected;
  } cases[] = {
      {"Ann Example", " ann@x.org ", "Ann Example <ann@x.org>"},
      {std::nullopt, "ann@x.org", "ann@x.org"},
      {"  ", "ann@x.org", "ann@x.org"},
      {"ANN@X.ORG", "ann@x.org", "ann@x.org"},
      {"Smith, John", "john@x.org", "\"Smith, John\" <john@x.org>"},
      {"Say \"hi\" \\o/", "hi@x.org", "\"Say \\\"hi\\\" \\\\o/\" <hi@x.org>"},
      {"Ann", " \n", std::nullopt},
      {"Ann", repeated("a", 312) + "@x.org.uk", std::nullopt},             // 321 characters
      {std::nullopt, repeated("a", 312) + "@x.org.u", repeated("a", 312) + "@x.org.u"},  // 320
      {std::nullopt, repeated("é", 314) + "@x.org", repeated("é", 314) + "@x.org"},      // 320 characters, more bytes
  };
  for (const auto& c : cases) EXPECT_EQ(RecentRecipients::entry(c.name, c.address), c.expected) << c.address;

  const auto longName = RecentRecipients::entry(repeated("n", 300), "n@x.org");
  EXPECT_EQ(longName, repeated("n", 256) + " <n@x.org>");
}

TEST(RecentRecipientsTest, MergeLeadsWithAddedEntriesAndPrefersNamedForms) {
  // A named form added over a stored bare one leads and drops it.
  EXPECT_EQ(RecentRecipients::merge({"a@x.org", "b@x.org"}, {"Bee <B@x.org>"}, 0), (Entries{"Bee <B@x.org>", "a@x.org"}));
  // A bare form added over a stored named one: the named form is kept, at the front.
  EXPECT_EQ(RecentRecipients::merge({"a@x.org", "Bee <b@x.org>"}, {"b@x.org"}, 0), (Entries{"Bee <b@x.org>", "a@x.org"}));
  // The first named form wins; later named forms and blanks are dropped; entries are trimmed.
  EXPECT_EQ(RecentRecipients::merge({"  Other <a@x.org> ", " ", "b@x.org"}, {"A One <a@x.org>", "a@x.org"}, 0),
            (Entries{"A One <a@x.org>", "b@x.org"}));
  // A name equal to the address does not count as a name.
  EXPECT_EQ(RecentRecipients::merge({"Real <a@x.org>"}, {"a@x.org <a@x.org>"}, 0), (Entries{"Real <a@x.org>"}));
  // Text without an address is keyed by itself.
  EXPECT_EQ(RecentRecipients::merge({"Not An Address"}, {"not an address"}, 0), (Entries{"not an address"}));

  const Entries three = {"a@x.org", "b@x.org", "c@x.org"};
  EXPECT_EQ(RecentRecipients::merge(three, {}, 2), (Entries{"a@x.org", "b@x.org"}));
  EXPECT_EQ(RecentRecipients::merge(three, {}, 0), three);
  EXPECT_EQ(RecentRecipients::merge(three, {}, -1), three);
}

TEST(RecentRecipientsTest, CandidatesPutOwnThenRecentThenKnownAndDropInvalid) {
  EXPECT_EQ(RecentRecipients::candidates({"me@x.org"}, {"Ann <ann@x.org>", "ME@x.org", "broken@nowhere"},
                                         {"Me Myself <me@x.org>", "Zed <zed@x.org>", "no address", "ann@x.org"}),
            (Entries{"Me Myself <me@x.org>", "Ann <ann@x.org>", "Zed <zed@x.org>"}));
}

TEST(RecentRecipientsTest, SuggestionsRankPrefixMatchesBeforeContainedOnes) {
  const auto prepared = RecentRecipients::prepare({
      "Mary Ann <mary@x.org>",      // a later word of the name starts with the query
      "joanne@x.org",               // contains it in the middle of the address
      "Anna Smith <anna@x.org>",    // address and name start with it
      "\"Smith, Anne\" <as@x.org>", // surname first: the second word starts with it
      "ANNA@X.ORG",                 // a repeat of an address already seen
      "bob@x.org",
  });
  EXPECT_EQ(prepared[3], (RecentRecipients::Candidate{"\"Smith, Anne\" <as@x.org>", "as@x.org", "smith, anne"}));
  EXPECT_EQ(RecentRecipients::suggestions("  AnN ", prepared, 8),
            (Entries{"Mary Ann <mary@x.org>", "Anna Smith <anna@x.org>", "\"Smith, Anne\" <as@x.org>", "joanne@x.org"}));
  EXPECT_EQ(RecentRecipients::suggestions("ann", prepared, 2), (Entries{"Mary Ann <mary@x.org>", "Anna Smith <anna@x.org>"}));
  // The exact address typed is not suggested, but its repeats are not either.
  EXPECT_EQ(RecentRecipients::suggestions("anna@x.org", prepared, 0), Entries{});
  EXPECT_EQ(RecentRecipients::suggestions(" ", prepared, 8), Entries{});
  EXPECT_EQ(RecentRecipients::suggestions("x.org", prepared, 0).size(), 5u);
}

TEST(RecentRecipientsTest, PillShowsTheNameWhenItSaysMore) {
  EXPECT_EQ(RecentRecipients::pillDisplayName("\"Smith, John\" <john@x.org>"), "Smith, John");
  EXPECT_EQ(RecentRecipients::pillDisplayName(" john@x.org "), "john@x.org");
  EXPECT_EQ(RecentRecipients::pillDisplayName("JOHN@x.org <john@x.org>"), "john@x.org");
  EXPECT_EQ(RecentRecipients::pillDisplayName(" no address "), "no address");
}

}  // namespace
