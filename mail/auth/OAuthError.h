#pragma once

#include <string>

namespace mail {

// The failures of an OAuth sign-in's browser round trip. Like MailError it carries
// diagnostics only; the mail controller picks the words a user sees from the kind.
struct OAuthError {
  enum class Kind { server, listener, stateMismatch, noCode, timeout };

  Kind kind = Kind::stateMismatch;
  // server: the redirect's `error` value; listener: the network error's description.
  std::string text;

  static OAuthError server(std::string error) { return {Kind::server, std::move(error)}; }
  static OAuthError listener(std::string description) { return {Kind::listener, std::move(description)}; }
  static OAuthError stateMismatch() { return {Kind::stateMismatch, {}}; }
  static OAuthError noCode() { return {Kind::noCode, {}}; }
  static OAuthError timeout() { return {Kind::timeout, {}}; }

  friend bool operator==(const OAuthError&, const OAuthError&) = default;
};

}  // namespace mail
