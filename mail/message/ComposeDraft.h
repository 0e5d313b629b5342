#pragma once

#include "mail/message/ComposeAttachment.h"
#include "mail/message/ComposeKind.h"
#include "mail/model/ReplyHeaders.h"

#include <optional>
#include <string>
#include <vector>

namespace mail {

// The state of one message being written.
struct ComposeDraft {
  ComposeKind kind = ComposeKind::newMessage;
  std::string from;
  std::string to;  // address-list text
  std::string cc;  // address-list text
  std::string subject;
  std::string body;
  std::optional<std::string> threadId;
  std::optional<std::string> inReplyTo;
  std::optional<std::string> references;
  std::optional<std::string> fromAccountId;  // absent: the default sending account
  std::vector<ComposeAttachment> attachments;

  // A draft answering `headers`: To from Reply-To (else From); for reply-all a Cc of the
  // other recipients without the To list, this account or repeats; "Re: " unless the
  // subject already has it; the References chain extended by the answered message.
  static ComposeDraft reply(const ReplyHeaders& headers, ComposeKind kind, const std::string& selfAddress);

  // The existing ids with `parent` appended unless it is already the last one.
  static std::optional<std::string> buildReferences(const std::optional<std::string>& existing,
                                                    const std::optional<std::string>& parent);
};

}  // namespace mail
