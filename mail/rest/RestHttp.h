#pragma once

#include "mail/model/MailProvider.h"
#include "platform/posix/HttpClient.h"

#include <functional>
#include <string>

namespace mail {

// The REST providers' one way onto the network: a fresh handle per request (no cookies, no
// cache), the completion on the main queue.
namespace RestHttp {

struct Answer {
  long status = -1;  // -1: the answer was not HTTP
  std::string body;
};

// A transport failure (no connection, time-out) is MailError::http(-1, what failed).
void send(posix::HttpRequest request, std::function<void(MailResult<Answer>)> then);
// The body when it is valid UTF-8, else empty text.
std::string textOrEmpty(const std::string& body);

}  // namespace RestHttp
}  // namespace mail
