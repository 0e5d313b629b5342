#include "mail/message/ComposeAttachment.h"
#include "mail/model/EmailAddress.h"
#include "mail/model/GmailLabel.h"
#include "mail/model/GmailProfile.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/SendAccount.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "mail/windows/reader/ReaderHeaderRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;

namespace {

TEST(MailRecordsTest, LabelWithOnlyAnIdHasEveryOtherFieldAbsent) {
  const auto label = GmailLabel::fromJson(R"({"id":"INBOX"})");
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->id, "INBOX");
  EXPECT_FALSE(label->name || label->type || label->messagesTotal || label->messagesUnread || label->threadsTotal ||
               label->threadsUnread);
  EXPECT_EQ(label->messagesUnread.value_or(0), 0);

  const auto full = GmailLabel::fromJson(
      R"({"id":"Label_7","name":"Work","type":"user","messagesTotal":120,"messagesUnread":3.0,)"
      R"("threadsTotal":null,"threadsUnread":2,"color":{"x":1}})");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->name, "Work");
  EXPECT_EQ(full->type, "user");
  EXPECT_EQ(full->messagesTotal, 120);
  EXPECT_EQ(full->messagesUnread, 3);
  EXPECT_EQ(full->threadsTotal, std::nullopt);
  EXPECT_EQ(full->threadsUnread, 2);
}

TEST(MailRecordsTest, MissingRequiredKeyOrWrongTypeFailsTheWholeDecode) {
  for (const char* json : {R"({"name":"x"})", R"({"id":5})", R"({"id":"a","messagesTotal":"5"})",
                           R"({"id":"a","messagesUnread":1.5})", R"({"id":"a","messagesTotal":9223372036854775808})",
                           R"({"id":"a","name":true})", R"([{"id":"a"}])", "{", ""}) {
    const auto label = GmailLabel::fromJson(json);
    ASSERT_FALSE(label.has_value()) << json;
    EXPECT_EQ(label.error().kind, MailError::Kind::decode);
    EXPECT_TRUE(label.error().text.starts_with("GmailLabel: ")) << label.error().text;
  }
}

TEST(MailRecordsTest, ProfileNeedsItsAddress) {
  const auto profile = GmailProfile::fromJson(R"({"emailAddress":"ann@gmail.com","messagesTotal":10,"historyId":"9"})");
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->emailAddress, "ann@gmail.com");
  EXPECT_EQ(profile->messagesTotal, 10);
  EXPECT_EQ(profile->threadsTotal, std::nullopt);
  EXPECT_FALSE(GmailProfile::fromJson(R"({"messagesTotal":10})").has_value());
  EXPECT_FALSE(GmailProfile::fromJson(R"({"emailAddress":null})").has_value());
}

TEST(MailRecordsTest, EqualityComparesEveryFieldAsUnicodeText) {
  const MailAttachment attachment{"att1", "café.pdf", "application/pdf", 1024, false};
  MailAttachment decomposed = attachment;
  decomposed.filename = "cafe\u0301.pdf";
  EXPECT_EQ(attachment, decomposed);  // canonically equivalent names are equal
  MailAttachment inlined = attachment;
  inlined.isInline = true;
  EXPECT_NE(attachment, inlined);
  MailAttachment bigger = attachment;
  bigger.size = 1025;
  EXPECT_NE(attachment, bigger);

  const AccountFilterItem all{std::nullopt, "All Accounts · 3", "All Accounts", 3, true};
  AccountFilterItem withId = all;
  withId.id = "";
  EXPECT_NE(all, withId);
  EXPECT_NE(withId, all);
  EXPECT_EQ(all, all);

  EXPECT_NE((EmailAddress{std::nullopt, "a@x.org"}), (EmailAddress{"", "a@x.org"}));
  EXPECT_EQ((EmailAddress{std::nullopt, "a@x.org"}), (EmailAddress{std::nullopt, "a@x.org"}));
  EXPECT_NE((SendAccount{"gmail:1", "a@x.org"}), (SendAccount{"gmail:1", "A@x.org"}));
  EXPECT_EQ((ReaderHeaderRow{"From", "Zoë"}), (ReaderHeaderRow{"From", "Zoe\u0308"}));
  EXPECT_NE((ComposeAttachment{"a.txt", "text/plain", {1, 2}}), (ComposeAttachment{"a.txt", "text/plain", {1, 3}}));
}

}  // namespace
