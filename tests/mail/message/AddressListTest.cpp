#include "mail/message/AddressList.h"

#include "mail/message/MIMEMessage.h"
#include "tests/mail/support/MailPrinters.h"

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
  const List list = {{"Smith, John", "john@x.org"}, {"J. R. \"Bob\" \\ Dobbs", "bob@x.org"},
                     {"Plain Name", "p@x.org"},     {std::nullopt, "bare@x.org"},
                     {"", "empty@x.org"}};
  EXPECT_EQ(AddressList::format(list),
            "\"Smith, John\" <john@x.org>, \"J. R. \\\"Bob\\\" \\\\ Dobbs\" <bob@x.org>, Plain Name <p@x.org>, "
            "bare@x.org, empty@x.org");
  EXPECT_EQ(AddressList::format({}), "");

  const List roundTrip = {{"Smith, John", "john@x.org"}, {"Jörg (work)", "j@x.de"}, {std::nullopt, "b@x.org"}};
  EXPECT_EQ(AddressList::parse(AddressList::format(roundTrip)), roundTrip);
}

TEST(AddressListTest, ValidityNeedsOneAtALocalPartAndADottedDomain) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a@b.c", true},       {"  ann@example.com \n", true}, {"x@a.b", true},
      {"ann@example", false}, {"@example.com", false},       {"ann@.example.com", false},
      {"ann@example.com.", false}, {"ann@example..com", false}, {"ann smith@example.com", false},
      {"a@b@example.com", false}, {"", false},               {"@.", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(AddressList::isValidAddress(address), valid) << address;
}

// Validity is the shape alone: servers take addresses past the RFC 5321 sizes, so none is
// refused for its length here.
TEST(AddressListTest, ValidityIgnoresLength) {
  const std::string local65 = std::string(65, 'l') + "@x.org";
  const std::string domain256 = "a@" + std::string(252, 'd') + ".org";
  const std::string thousand = std::string(1000 - 12, 'a') + "@example.org";
  for (const std::string& address : {local65, domain256, thousand}) {
    EXPECT_TRUE(AddressList::isValidAddress(address)) << address.size();
  }
}

// Before sending, an address is refused only when no header line could hold it: 998 octets
// less a folding space, "<", ">" and "," leave 994. Octets are counted, not characters.
TEST(AddressListTest, OnlyAddressesNoHeaderLineCanHoldAreRefused) {
  const auto ofOctets = [](std::size_t octets) { return std::string(octets - 12, 'a') + "@example.org"; };
  std::string accented;
  for (int i = 0; i < 492; ++i) accented += "\u00E9";  // 984 octets, 492 characters
  const struct {
    std::string address;
    std::optional<AddressRefusal> refusal;
  } cases[] = {
      {std::string(65, 'l') + "@x.org", std::nullopt},            // past 64 before the "@"
      {"a@" + std::string(252, 'd') + ".org", std::nullopt},      // past 255 after it
      {ofOctets(994), std::nullopt},
      {ofOctets(995), AddressRefusal::tooLong},
      {" " + ofOctets(994) + "\n", std::nullopt},                // surrounding space is not counted
      {accented.substr(0, 980) + "@example.org", std::nullopt},   // 992 octets
      {accented + "@example.org", AddressRefusal::tooLong},       // 996 octets in 504 characters
      {std::string(1000, 'a') + "@example", AddressRefusal::malformed},
  };
  for (const auto& c : cases) {
    const auto checked = AddressList::checkAddress(c.address);
    EXPECT_EQ(checked ? std::nullopt : std::optional(checked.error()), c.refusal) << c.address.size();
  }
}

// The longest accepted address, named and among others, is still written within the limit.
TEST(AddressListTest, TheLongestAcceptedAddressFitsAWrittenHeaderLine) {
  const std::string longest = std::string(994 - 12, 'a') + "@example.org";
  ASSERT_TRUE(AddressList::checkAddress(longest));
  MIMEMessage message;
  message.from = "me@example.org";
  message.to = {{"Ann", "ann@example.org"}, {"Long Name", longest}, {std::nullopt, longest}, {"Bob", "b@x.org"}};
  message.cc = {{std::nullopt, longest}};
  message.messageID = "<id@example.org>";
  const std::string bytes = message.rfc5322();
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 998u) << bytes.substr(start, 20);
  }
}

}  // namespace
