/*
 * Builds web-mail addresses from the origin that MailServiceHosts gives for a kind, and checks URL
 * text with libcurl's parser. Gmail's message and label links append encoded text to the fragment;
 * the other kinds fall back to their inbox page.
 */
#include "mail/controller/MailWebLinks.h"

#include "mail/model/MailServiceHosts.h"

#include <curl/curl.h>

#include <memory>

namespace mail {

namespace {

bool keptInQuery(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string gmailRoot() { return MailServiceHosts::webMailOrigin(MailProviderKind::gmail).value_or("") + "/mail/u/0/"; }

}  // namespace

std::string MailWebLinks::percentEncodeQuery(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (keptInQuery(c)) {
      out += ch;
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second, so a space (0x20)
      // becomes "%20". The unsigned cast keeps bytes above 0x7F from giving a negative index.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string MailWebLinks::inbox(MailProviderKind kind) {
  const auto origin = MailServiceHosts::webMailOrigin(kind);
  if (!origin) return {};
  switch (kind) {
    case MailProviderKind::gmail:
    // gmailIMAP shares this inbox link, but message() and label() test for gmail alone and send
    // gmailIMAP here.
    case MailProviderKind::gmailIMAP: return gmailRoot() + "#inbox";
    case MailProviderKind::outlook: return *origin + "/mail/inbox";
    case MailProviderKind::icloud:
    case MailProviderKind::fastmail: return *origin + "/mail";
    case MailProviderKind::yahoo: return *origin;
    case MailProviderKind::imap: break;
  }
  return {};
}

std::string MailWebLinks::message(const std::optional<std::string>& messageID, MailProviderKind kind) {
  if (kind == MailProviderKind::gmail && messageID) {
    return gmailRoot() + "#search/rfc822msgid:" + percentEncodeQuery(*messageID);
  }
  return inbox(kind);
}

std::string MailWebLinks::label(const std::string& name, MailProviderKind kind) {
  if (kind == MailProviderKind::gmail) return gmailRoot() + "#label/" + percentEncodeQuery(name);
  return inbox(kind);
}

bool MailWebLinks::isValidURL(const std::string& text) {
  if (text.empty()) return false;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url) return false;
  // The flag admits schemes libcurl itself cannot fetch, so this judges the form and not whether
  // the address can be loaded.
  return curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

}  // namespace mail
