#include "usage/CodexUsageAPI.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/posix/HttpClient.h"
#include "usage/CodexMath.h"
#include "usage/ISOParser.h"
#include "usage/LiveReaderHttp.h"

#include <nlohmann/json.hpp>

namespace usage {

namespace {

// A sign-in file is a few hundred bytes; anything past this is not one.
constexpr std::size_t kAuthFileCap = 1024 * 1024;

const nlohmann::json* stringMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? &*found : nullptr;
}

}  // namespace

CodexUsageAPI::CodexUsageAPI(std::string origin, LiveReaderTimeouts timeouts)
    : origin_(std::move(origin)), timeouts_(timeouts) {}

std::optional<CodexUsageAPI::CodexAuth> CodexUsageAPI::readCodexAuth() {
  const std::string path = platform::Paths::join(platform::Paths::home(), ".codex/auth.json");
  const auto bytes = platform::Files::read(path, kAuthFileCap);
  if (!bytes) return std::nullopt;
  const auto root = nlohmann::json::parse(*bytes, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  const auto tokens = root.find("tokens");
  if (tokens == root.end() || !tokens->is_object()) return std::nullopt;
  const nlohmann::json* token = stringMember(*tokens, "access_token");
  if (!token || token->get_ref<const std::string&>().empty()) return std::nullopt;
  CodexAuth auth{token->get<std::string>(), {}};
  if (const nlohmann::json* account = stringMember(*tokens, "account_id")) auth.accountID = account->get<std::string>();
  // A value that could end or add a header is no sign-in at all.
  if (!LiveReaderHttp::fitsInHeader(auth.token) || !LiveReaderHttp::fitsInHeader(auth.accountID)) return std::nullopt;
  return auth;
}

CodexAPIReading CodexUsageAPI::fetchUsageAndResets() const {
  const auto auth = readCodexAuth();
  if (!auth) return {std::nullopt, CodexResetsOutcome::cleared()};
  const auto origin = LiveReaderHttp::httpsOrigin(origin_);
  if (!origin) {
    LiveReaderHttp::log("Tarnfold codex-usage: transport error");
    return {std::nullopt, CodexResetsOutcome::unavailable()};
  }
  std::vector<std::pair<std::string, std::string>> headers{{"Authorization", "Bearer " + auth->token}};
  if (!auth->accountID.empty()) headers.emplace_back("chatgpt-account-id", auth->accountID);
  headers.emplace_back("User-Agent", "codex_cli_rs/0.144.6");
  headers.emplace_back("originator", "codex_cli_rs");
  headers.emplace_back("Accept", "application/json");
  const auto answer = LiveReaderHttp::get(*origin + kUsagePath, std::move(headers), timeouts_);
  if (!answer) {
    LiveReaderHttp::log("Tarnfold codex-usage: transport error");
    return {std::nullopt, CodexResetsOutcome::unavailable()};
  }
  LiveReaderHttp::log("Tarnfold codex-usage: HTTP " + std::to_string(answer->status));
  if (answer->status == 401 || answer->status == 403) return {std::nullopt, CodexResetsOutcome::cleared()};
  if (answer->status != 200) return {std::nullopt, CodexResetsOutcome::unavailable()};
  const ISOParser iso;
  CodexAPIReading reading;
  reading.usage = CodexMath::codexLiveUsage(answer->body, iso, platform::Clock::now());
  const auto count = CodexMath::codexResetsAvailable(answer->body);
  reading.resets = count ? CodexResetsOutcome::count(*count) : CodexResetsOutcome::cleared();
  return reading;
}

}  // namespace usage
