/*
 * Table-driven checks of turning address-list text into name and address records, writing records
 * back as text, and judging a single address. Parsing keeps the order of entries, skips empty
 * ones, and gives an address without a name nullopt rather than an empty string. The last two
 * tests look at one rule from two sides: isValidAddress must say yes exactly when checkAddress has
 * no refusal.
 */
#include "mail/AddressList.h"

#include "tests/mail/MailPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace mail;

namespace {

using List = std::vector<EmailAddress>;

TEST(AddressListTest, ParsesNamesAddressesAndCommaSplitNames) {
  struct Case {
    std::string text;
    List expected;
  };
  const std::vector<Case> cases = {
      {"ann@example.com", {{std::nullopt, "ann@example.com"}}},
      {"Ann Example <ann@example.com>", {{"Ann Example", "ann@example.com"}}},
      {"Smith, John <john@example.org>", {{"Smith, John", "john@example.org"}}},
      {"\"Smith, John\" <john@example.org>", {{"Smith, John", "john@example.org"}}},
      {"\"Smith, John\" <john@x.org>, \"Doe, Jane\" <jane@x.org>, bob@x.org",
       {{"Smith, John", "john@x.org"}, {"Doe, Jane", "jane@x.org"}, {std::nullopt, "bob@x.org"}}},
      {"<bare@x.org>", {{std::nullopt, "bare@x.org"}}},
      {"  Ann \t< ann@x.org >  ", {{"Ann", "ann@x.org"}}},
      // Empty brackets drop the name parts pending before them.
      {"Smith, <>, bob@x.org", {{std::nullopt, "bob@x.org"}}},
      {", ,a@x.org,, b@x.org,", {{std::nullopt, "a@x.org"}, {std::nullopt, "b@x.org"}}},
      // "<" without a ">" after it: a bare address when it has an at sign, else a name part.
      {"a<b@x.org", {{std::nullopt, "a<b@x.org"}}},
      {"Ann <unclosed, c@x.org", {{"Ann <unclosed", "c@x.org"}}},
      {"Ann <unclosed, Bob <b@x.org>", {{"Ann <unclosed, Bob", "b@x.org"}}},
      // The last "<" holds the address; name parts left at the end are dropped.
      {"A <b> <c@x.org>", {{"A <b>", "c@x.org"}}},
      {"just a name", {}},
      {"", {}},
      {"\"Q\\\"uote\" <q@x.org>", {{"Q\\\"uote", "q@x.org"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressList::parse(c.text), c.expected) << c.text;
}

TEST(AddressListTest, FormatQuotesSpecialNamesAndParsesBack) {
  // A comma, quote or backslash in a name forces quotes, with inner quotes and backslashes
  // escaped. An empty name is written like a missing one, as the bare address.
  const List list = {{"Smith, John", "john@x.org"}, {"J. R. \"Bob\" \\ Dobbs", "bob@x.org"},
                     {"Plain Name", "p@x.org"},     {std::nullopt, "bare@x.org"},
                     {"", "empty@x.org"}};
  EXPECT_EQ(AddressList::format(list),
            "\"Smith, John\" <john@x.org>, \"J. R. \\\"Bob\\\" \\\\ Dobbs\" <bob@x.org>, Plain Name <p@x.org>, "
            "bare@x.org, empty@x.org");
  EXPECT_EQ(AddressList::format({}), "");

  // These names hold no quote or backslash because parse keeps escapes as written (see the Q\"uote
  // case above). An empty name would come back as nullopt.
  const List roundTrip = {{"Smith, John", "john@x.org"}, {"Jörg (work)", "j@x.de"}, {std::nullopt, "b@x.org"}};
  EXPECT_EQ(AddressList::parse(AddressList::format(roundTrip)), roundTrip);
}

TEST(AddressListTest, ValidityNeedsOneAtALocalPartAndADottedDomain) {
  // White space around an address is tolerated, but inside it is refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a@b.c", true},       {"  ann@example.com \n", true}, {"x@a.b", true},
      {"ann@example", false}, {"@example.com", false},       {"ann@.example.com", false},
      {"ann@example.com.", false}, {"ann@example..com", false}, {"ann smith@example.com", false},
      {"a@b@example.com", false}, {"", false},               {"@.", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(AddressList::isValidAddress(address), valid) << address;
}

// Past the standard limits no server takes an address, and it could not fit on a header line
// of the message either; the octets are counted, not the characters.
TEST(AddressListTest, AddressesPastTheStandardLimitsAreRefused) {
  // Both strings sit exactly on a limit: 64 octets before the at sign, and 251 + 4 = 255 after it.
  // One more letter must tip each over.
  const std::string local64(64, 'l');
  const std::string domain255 = std::string(251, 'd') + ".org";
  std::string accented32;
  for (int i = 0; i < 32; ++i) accented32 += "\u00E9";  // 64 octets
  // The last case breaks two rules, 65 octets before the at sign and no dot in the domain. It
  // expects malformed, so form is judged before length.
  const struct {
    std::string address;
    std::optional<AddressRefusal> refusal;
  } cases[] = {
      {local64 + "@x.org", std::nullopt},
      {local64 + "l@x.org", AddressRefusal::localPartTooLong},
      {"a@" + domain255, std::nullopt},
      {"a@d" + domain255, AddressRefusal::domainTooLong},
      {accented32 + "@x.org", std::nullopt},
      {accented32 + "e@x.org", AddressRefusal::localPartTooLong},
      {std::string(1000 - 12, 'a') + "@example.org", AddressRefusal::localPartTooLong},  // 1,000 octets
      {" " + local64 + "@x.org\n", std::nullopt},
      {local64 + "l@x", AddressRefusal::malformed},
  };
  for (const auto& c : cases) {
    const auto checked = AddressList::checkAddress(c.address);
    EXPECT_EQ(checked ? std::nullopt : std::optional(checked.error()), c.refusal) << c.address.size();
    EXPECT_EQ(AddressList::isValidAddress(c.address), !c.refusal.has_value()) << c.address.size();
  }
}

}  // namespace
