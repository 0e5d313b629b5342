#include "mail/rest/RestHttp.h"

#include "app/UnicodeText.h"

namespace mail {

void RestHttp::send(posix::HttpRequest request, std::function<void(MailResult<Answer>)> then) {
  posix::HttpClient::send(std::move(request), [then = std::move(then)](std::expected<posix::HttpResponse, posix::HttpError> response) {
    if (!response) return then(std::unexpected(MailError::http(-1, response.error().message)));
    then(Answer{response->status > 0 ? response->status : -1, std::move(response->body)});
  });
}

std::string RestHttp::textOrEmpty(const std::string& body) { return UnicodeText::isValidUtf8(body) ? body : std::string(); }

}  // namespace mail
