#include "mail/message/ReaderAttachments.h"

#include "mail/controller/DefaultSendAccount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;

namespace {

TEST(ReaderAttachmentsTest, InlineRuleForGmailParts) {
  using Opt = std::optional<std::string>;
  const struct {
    Opt disposition, contentID, mimeType;
    bool inlined;
  } cases[] = {
      {"  INLINE; filename=\"a.png\"", std::nullopt, "application/pdf", true},
      {"attachment; filename=\"a.png\"", "<img1>", "image/png", false},
      {std::nullopt, "<img1>", "image/png", true},
      {std::nullopt, "<img1>", "IMAGE/JPEG", true},
      {std::nullopt, "<img1>", "application/pdf", false},
      {std::nullopt, "  \n", "image/png", false},
      {"form-data", "<img1>", "image/gif", true},
      {std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReaderAttachments::isInlineGmail(c.disposition, c.contentID, c.mimeType), c.inlined)
        << c.disposition.value_or("(none)") << " / " << c.mimeType.value_or("(none)");
  }
}

TEST(ReaderAttachmentsTest, ReaderListsNamedFetchableFileAttachments) {
  const std::vector<MailAttachment> all = {
      {"a1", "report.pdf", "application/pdf", 10, false},
      {"a2", "logo.png", "image/png", 5, true},
      {"", "noid.txt", "text/plain", 1, false},
      {"a4", "", "text/plain", 1, false},
      {"a5", "notes.txt", "text/plain", 2, false},
  };
  EXPECT_EQ(ReaderAttachments::visible(all), (std::vector<MailAttachment>{all[0], all[4]}));
}

TEST(ReaderAttachmentsTest, DefaultSenderPrefersTheFromAddressThenThePreferredAccount) {
  const std::vector<SendAccount> accounts = {{"gmail:1", "ann@x.org"}, {"imap:bob@y.org", "bob@y.org"}};
  EXPECT_EQ(DefaultSendAccount::resolve(accounts, "gmail:1", "bob@y.org"), "imap:bob@y.org");
  EXPECT_EQ(DefaultSendAccount::resolve(accounts, "imap:bob@y.org", "carl@z.org"), "imap:bob@y.org");
  EXPECT_EQ(DefaultSendAccount::resolve(accounts, std::nullopt, ""), "gmail:1");
  EXPECT_EQ(DefaultSendAccount::resolve(accounts, "gone", "BOB@y.org"), "gmail:1");
  EXPECT_EQ(DefaultSendAccount::resolve({}, "gmail:1", "ann@x.org"), std::nullopt);
}

}  // namespace
