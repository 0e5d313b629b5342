/*
 * Checks how the OAuth client settings for Gmail and Outlook are read from JSON files in the
 * test's home folder. load() takes no path, so each case first puts its file at configURL() and
 * then compares the whole result, where nullopt means there is no usable configuration. Both need
 * a non-blank client_id of type string; they differ in the optional member, as a missing secret
 * stays absent while a missing tenant becomes "common".
 */
#include "mail/gmail/GmailConfig.h"
#include "mail/graph/OutlookConfig.h"

#include "platform/Files.h"
#include "tests/support/TestWorld.h"

#include <optional>

namespace {

class OAuthClientConfigTest : public testsupport::WorldTest {
 protected:
  // Removes the file of the case before, so that a case without contents really runs with no file.
  // The result of the removal is ignored because there may be nothing to remove. A failed ASSERT
  // here leaves this helper, not the calling test.
  void place(const std::string& path, const std::optional<std::string>& contents) {
    (void)platform::Files::remove(path);
    if (!contents) return;
    ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(path), 0700));
    ASSERT_TRUE(platform::Files::writeAtomically(path, *contents, 0600));
  }
};

TEST_F(OAuthClientConfigTest, GmailFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<mail::GmailConfig> expected;
  };
  const std::vector<Case> cases = {
      {"trimmed id, no secret", R"({"client_id": " \n abc\t\n"})", mail::GmailConfig{"abc", std::nullopt}},
      {"trimmed secret", R"({"client_id": "abc", "client_secret": "  shh \n"})", mail::GmailConfig{"abc", "shh"}},
      {"an id of white space only", R"({"client_id": " \u00a0\u2028\n"})", std::nullopt},
      {"an empty secret is absent", R"({"client_id": "abc", "client_secret": ""})", mail::GmailConfig{"abc", std::nullopt}},
      {"a blank secret is absent", R"({"client_id": "abc", "client_secret": " \n "})", mail::GmailConfig{"abc", std::nullopt}},
      {"a null secret is absent", R"({"client_id": "abc", "client_secret": null})", mail::GmailConfig{"abc", std::nullopt}},
      {"extra members are ignored", R"({"client_id": "abc", "redirect_uris": [1], "x": {}})", mail::GmailConfig{"abc", std::nullopt}},
      {"a secret of the wrong type spoils the file", R"({"client_id": "abc", "client_secret": 5})", std::nullopt},
      {"a numeric id", R"({"client_id": 12345})", std::nullopt},
      {"no id", R"({"client_secret": "shh"})", std::nullopt},
      {"member names are case-sensitive", R"({"Client_ID": "abc"})", std::nullopt},
      {"an array", R"([{"client_id": "abc"}])", std::nullopt},
      {"not JSON", "client_id=abc", std::nullopt},
      {"no file", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(mail::GmailConfig::configURL(), c.file);
    EXPECT_EQ(mail::GmailConfig::load(), c.expected);
  }
  EXPECT_EQ(mail::GmailConfig::configURL(), home() + "/Library/Application Support/Tarnfold/gmail_oauth.json");
}

TEST_F(OAuthClientConfigTest, OutlookFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<mail::OutlookConfig> expected;
  };
  // The numeric client_secret does no harm here, although the same member spoils a Gmail file: for
  // Outlook it is just an extra member. A tenant of the wrong type is refused, not replaced by
  // "common".
  const std::vector<Case> cases = {
      {"no tenant is common", R"({"client_id": "app"})", mail::OutlookConfig{"app", "common"}},
      {"a blank tenant is common", R"({"client_id": "app", "tenant": " \n\t"})", mail::OutlookConfig{"app", "common"}},
      {"a null tenant is common", R"({"client_id": "app", "tenant": null})", mail::OutlookConfig{"app", "common"}},
      {"a given tenant is trimmed", R"({"client_id": " app ", "tenant": " contoso.example \n"})",
       mail::OutlookConfig{"app", "contoso.example"}},
      {"extra members are ignored", R"({"client_id": "app", "client_secret": 7})", mail::OutlookConfig{"app", "common"}},
      {"a tenant of the wrong type spoils the file", R"({"client_id": "app", "tenant": ["x"]})", std::nullopt},
      {"a blank id", R"({"client_id": "   ", "tenant": "t"})", std::nullopt},
      {"an array", R"(["app"])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(mail::OutlookConfig::configURL(), c.file);
    EXPECT_EQ(mail::OutlookConfig::load(), c.expected);
  }
}

}  // namespace
