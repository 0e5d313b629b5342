#include "usage/CopilotBillingAPI.h"

#include "mail/auth/TokenStore.h"
#include "platform/posix/HttpClient.h"
#include "usage/CopilotBillingLogic.h"
#include "usage/LiveReaderHttp.h"

#include <algorithm>

namespace usage {

namespace {

// The stored token when it is there, not empty and safe to put in a header.
std::optional<std::string> storedToken(const std::string& trimmedName) {
  auto token = mail::TokenStore::get(CopilotBillingAPI::kTokenService, trimmedName);
  if (!token || token->empty() || !LiveReaderHttp::fitsInHeader(*token)) return std::nullopt;
  return token;
}

std::optional<std::string> header(const posix::HttpResponse& response, const char* lowercaseName) {
  const auto found = response.headers.find(lowercaseName);
  if (found == response.headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace

CopilotBillingAPI::CopilotBillingAPI(std::string origin, LiveReaderTimeouts timeouts)
    : origin_(std::move(origin)), timeouts_(timeouts) {}

platform::Date CopilotBillingAPI::backoffUntil() const {
  const std::lock_guard held(mutex_);
  return backoffUntil_;
}

bool CopilotBillingAPI::hasStoredPAT(const std::string& username) {
  const std::string name = CopilotBillingLogic::trimmed(username);
  // A token that fetch would refuse to send does not count as connected either.
  return !name.empty() && storedToken(name).has_value();
}

CopilotBillingOutcome CopilotBillingAPI::fetch(const std::string& username, platform::Date now) {
  using B = CopilotBillingOutcome;
  const std::string name = CopilotBillingLogic::trimmed(username);
  if (name.empty()) return {B::NotConnected{}};
  const std::string encodedUser = CopilotBillingLogic::pathSegment(name);
  const auto pat = storedToken(name);
  if (!pat) return {B::NotConnected{}};
  {
    const std::lock_guard held(mutex_);
    if (now < backoffUntil_) return {B::RateLimited{backoffUntil_ - now}};
  }
  const auto origin = LiveReaderHttp::httpsOrigin(origin_);
  std::vector<std::pair<std::string, CopilotEndpointOutcome>> outcomes;
  std::optional<platform::Date> latestBackoff;
  for (const char* element : {kAIcreditElement, kPremiumRequestElement}) {
    EndpointResult result;
    if (origin) {
      result = fetchEndpoint(*origin, encodedUser, *pat, element, now);
    } else {
      LiveReaderHttp::log(std::string("Tarnfold copilot-billing: ") + element + " → transport error");
    }
    if (result.backoffUntil && (!latestBackoff || *result.backoffUntil > *latestBackoff)) latestBackoff = result.backoffUntil;
    outcomes.emplace_back(element, std::move(result.outcome));
  }
  if (latestBackoff) {
    const std::lock_guard held(mutex_);
    backoffUntil_ = std::max(backoffUntil_, *latestBackoff);
  }
  return CopilotBillingLogic::mergeCopilotOutcomes(outcomes);
}

CopilotBillingAPI::EndpointResult CopilotBillingAPI::fetchEndpoint(const std::string& origin, const std::string& encodedUser,
                                                                   const std::string& pat, const std::string& element,
                                                                   platform::Date now) const {
  const std::string url = origin + "/users/" + encodedUser + "/settings/billing/" + element + "/usage";
  const auto answer = LiveReaderHttp::get(url,
                                          {{"Authorization", "Bearer " + pat},
                                           {"Accept", "application/vnd.github+json"},
                                           {"X-GitHub-Api-Version", apiVersion}},
                                          timeouts_);
  if (!answer) {
    LiveReaderHttp::log("Tarnfold copilot-billing: " + element + " → transport error");
    return {CopilotEndpointOutcome{CopilotEndpointOutcome::Transport{}}, std::nullopt};
  }
  const auto wait = CopilotBillingLogic::retryAfterSeconds(header(*answer, "retry-after"), header(*answer, "x-ratelimit-reset"), now);
  const int status = static_cast<int>(std::clamp<long>(answer->status, 0, 999));
  auto outcome = CopilotBillingLogic::classifyCopilotEndpoint(status, answer->body, wait);
  LiveReaderHttp::log("Tarnfold copilot-billing: " + element + " → HTTP " + std::to_string(answer->status));
  std::optional<platform::Date> backoff;
  if (std::holds_alternative<CopilotEndpointOutcome::RateLimited>(outcome.kind)) {
    backoff = now + wait.value_or(CopilotBillingLogic::kDefaultWait);
  }
  return {std::move(outcome), backoff};
}

}  // namespace usage
