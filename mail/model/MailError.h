#pragma once

#include <cstdint>
#include <string>

namespace mail {

// The error every mail provider reports. It carries diagnostics only: the mail controller
// picks the words a user sees from the kind. Providers fold transport failures into `http`
// with status -1 (no HTTP answer, worth trying again: refused, reset, timed out, an SMTP 4xx
// reply) and the other IMAP/SMTP failures into `http` with status 0 (a refusal: 5xx, a bad
// certificate, a broken answer).
struct MailError {
  enum class Kind { http, auth, decode, notSignedIn, insufficientScope };

  Kind kind = Kind::http;
  std::int64_t status = 0;  // http only
  std::string text;         // http: the answer's body; auth, decode: what failed

  static MailError http(std::int64_t status, std::string body) { return {Kind::http, status, std::move(body)}; }
  static MailError auth(std::string text) { return {Kind::auth, 0, std::move(text)}; }
  static MailError decode(std::string text) { return {Kind::decode, 0, std::move(text)}; }
  static MailError notSignedIn() { return {Kind::notSignedIn, 0, {}}; }
  static MailError insufficientScope() { return {Kind::insufficientScope, 0, {}}; }

  friend bool operator==(const MailError&, const MailError&) = default;
};

}  // namespace mail
