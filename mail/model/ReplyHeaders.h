#pragma once

#include <optional>
#include <string>

namespace mail {

// What a reply needs to know about the message it answers; every provider builds it.
struct ReplyHeaders {
  std::string threadId;
  std::optional<std::string> messageID;   // exactly as found
  std::optional<std::string> references;
  std::string subject;
  std::string from;                       // address-list text
  std::optional<std::string> replyTo;
  std::optional<std::string> to;
  std::optional<std::string> cc;
};

}  // namespace mail
