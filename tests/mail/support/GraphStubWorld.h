#pragma once

// A Microsoft Graph provider pointed at the HTTPS stub over real TLS, on the virtual clock.

#include "mail/graph/GraphMailAPI.h"
#include "tests/mail/support/GmailStubWorld.h"

namespace graphtest {

using gmailtest::HttpsStub;

inline constexpr const char* kOid = "00000000-aaaa-bbbb-cccc-000000000001";
inline constexpr const char* kEmail = "bo@example.com";
inline constexpr const char* kToken = "/common/oauth2/v2.0/token";
inline constexpr const char* kMe = "/v1.0/me";

class GraphStubWorld : public gmailtest::GmailStubWorld {
 protected:
  void SetUp() override {
    GmailStubWorld::SetUp();
    microsoftRoots = mail::MailServiceHosts::MicrosoftRoots{stub.origin(), stub.origin()};
  }

  std::shared_ptr<mail::GraphMailAPI> graph(const std::string& account = kOid, const std::string& email = kEmail,
                                            std::optional<std::string> refreshToken = "refresh-1",
                                            const std::string& tenant = "common") {
    if (refreshToken) { EXPECT_TRUE(mail::TokenStore::set(*refreshToken, mail::GraphMailAPI::kCredentialService, account)); }
    return std::make_shared<mail::GraphMailAPI>(mail::OutlookConfig{"client-1", tenant}, mail::GraphMailAPI::kCredentialService,
                                                account, email, mail::GraphMailAPI::kIdPrefix, microsoftRoots);
  }

  void scriptGraphToken(const std::string& accessToken = "access-1", const std::string& extra = "", int status = 200) {
    stub.script("POST", kToken,
                HttpsStub::json(status, R"({"access_token":")" + accessToken + R"(","expires_in":3600)" + extra + "}"));
  }
  std::size_t graphTokenRequests() const { return requestsTo(kToken).size(); }
  std::vector<HttpsStub::Request> graphRequests() const {
    std::vector<HttpsStub::Request> matching;
    for (auto& request : stub.requests()) {
      if (request.path().starts_with("/v1.0/")) matching.push_back(request);
    }
    return matching;
  }
  std::optional<std::string> stored(const std::string& account = kOid) {
    return mail::TokenStore::get(mail::GraphMailAPI::kCredentialService, account);
  }

  // Where the providers `graph()` makes send their requests: the stub.
  mail::MailServiceHosts::MicrosoftRoots microsoftRoots;
};

}  // namespace graphtest
