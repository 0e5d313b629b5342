/*
 * Checks how a reply draft is derived from the headers of the message being answered.
 * ComposeDraft::reply turns a ReplyHeaders value, the kind of reply and the account's own address
 * into recipients, subject and threading fields; buildReferences is also called directly. The
 * tests start from headers() or literal tables and overwrite just the fields they are about, so
 * they share no state.
 */
#include "mail/message/ComposeDraft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;

namespace {

// The account's own address and Bob stand in both To and Cc in different letter case, and one
// quoted name holds a comma. A case-sensitive comparison or a split at every comma would therefore
// show up in the expected Cc.
ReplyHeaders headers() {
  ReplyHeaders h;
  h.threadId = "thread-1";
  h.messageID = "<m2@example.org>";
  h.references = "<m0@example.org> <m1@example.org>";
  h.subject = "Lunch";
  h.from = "Ann <ann@example.org>";
  h.to = "Me <me@example.com>, Bob <bob@example.org>";
  h.cc = "\"Smith, John\" <john@example.org>, ME@Example.com, bob@EXAMPLE.org, carol@example.org";
  return h;
}

TEST(ComposeDraftTest, ReplyAllDropsTheToListThisAccountAndRepeatsFromCc) {
  const ComposeDraft draft = ComposeDraft::reply(headers(), ComposeKind::replyAll, "Me@Example.com");
  EXPECT_EQ(draft.kind, ComposeKind::replyAll);
  EXPECT_EQ(draft.from, "Me@Example.com");
  EXPECT_EQ(draft.to, "Ann <ann@example.org>");
  EXPECT_EQ(draft.cc, "Bob <bob@example.org>, \"Smith, John\" <john@example.org>, carol@example.org");
  EXPECT_EQ(draft.subject, "Re: Lunch");
  EXPECT_EQ(draft.body, "");
  EXPECT_EQ(draft.threadId, "thread-1");
  EXPECT_EQ(draft.inReplyTo, "<m2@example.org>");
  EXPECT_EQ(draft.references, "<m0@example.org> <m1@example.org> <m2@example.org>");
  EXPECT_EQ(draft.fromAccountId, std::nullopt);
  EXPECT_TRUE(draft.attachments.empty());
}

TEST(ComposeDraftTest, ReplyGoesToReplyToWhenPresentAndHasNoCc) {
  ReplyHeaders h = headers();
  h.replyTo = "List <list@example.org>";
  for (ComposeKind kind : {ComposeKind::reply, ComposeKind::newMessage}) {
    const ComposeDraft draft = ComposeDraft::reply(h, kind, "me@example.com");
    EXPECT_EQ(draft.to, "List <list@example.org>");
    EXPECT_EQ(draft.cc, "");
  }
  // Reply-all keeps whoever the Reply-To names out of Cc, and the sender stays in Cc.
  h.to = "list@example.org, ann@example.org";
  h.cc = std::nullopt;
  EXPECT_EQ(ComposeDraft::reply(h, ComposeKind::replyAll, "me@example.com").cc, "ann@example.org");
}

// Outer white space goes, and an existing prefix stays as typed, as "RE:" and "re[3]:" show. Empty
// brackets or a space before the colon do not count as a prefix, so those subjects gain a second
// one.
TEST(ComposeDraftTest, ReplySubjects) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Lunch", "Re: Lunch"},
      {"  Re: Lunch  ", "Re: Lunch"},
      {"RE:Lunch", "RE:Lunch"},
      {"re[3]: Lunch", "re[3]: Lunch"},
      {"Re[]: Lunch", "Re: Re[]: Lunch"},
      {"Re : Lunch", "Re: Re : Lunch"},
      {"Fwd: Lunch", "Re: Fwd: Lunch"},
      {"Regarding lunch", "Re: Regarding lunch"},
      {"", "Re:"},
      {" \t ", "Re:"},
  };
  ReplyHeaders h = headers();
  for (const auto& [subject, expected] : cases) {
    h.subject = subject;
    EXPECT_EQ(ComposeDraft::reply(h, ComposeKind::reply, "me@example.com").subject, expected) << subject;
  }
}

// Ids are compared with regard to case, so two that differ only in case both stay. With a parent,
// white space between ids becomes one space; without one, inner line breaks survive and only outer
// spaces are trimmed, so " \r\n " yields "\r\n".
TEST(ComposeDraftTest, ReferencesChainAppendsTheParentOnce) {
  using Opt = std::optional<std::string>;
  const struct {
    Opt existing, parent, expected;
  } cases[] = {
      {"<a@x> <b@x>", "<c@x>", "<a@x> <b@x> <c@x>"},
      {"<a@x>\n\t<b@x>  ", "<b@x>", "<a@x> <b@x>"},
      {std::nullopt, "<c@x>", "<c@x>"},
      {"<a@x>", std::nullopt, "<a@x>"},
      {std::nullopt, std::nullopt, std::nullopt},
      {" \r\n ", std::nullopt, "\r\n"},
      {"<a@x>\r\n <b@x>", std::nullopt, "<a@x>\r\n <b@x>"},
      {"<A@x>", "<a@x>", "<A@x> <a@x>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComposeDraft::buildReferences(c.existing, c.parent), c.expected) << c.existing.value_or("(none)");
  }
}

}  // namespace
