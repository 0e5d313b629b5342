/*
 * Replaces cid: references in an HTML text with data URIs, so that images carried inside a message
 * need no fetch. rewrite looks references up through normalizeID, so the keys of its map must
 * already be in that same form, while dataURI builds text fit for the values. A reference without
 * an entry in the map stays as it was.
 */
#include "mail/InlineImageRewriter.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace mail {
namespace {

std::string trimmed(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(set) - first + 1));
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsReference(char c) {
  return c == '"' || c == '\'' || c == ')' || c == '>' || std::isspace(static_cast<unsigned char>(c));
}

}  // namespace

// The order matters: outer white space hides the prefix, and the prefix hides the brackets. "
// cid:<Logo@X> " becomes "logo@x".
std::string InlineImageRewriter::normalizeID(std::string_view contentID) {
  std::string id = trimmed(contentID, " \t\r\n\v\f");
  if (lower(id.substr(0, 4)) == "cid:") id.erase(0, 4);
  if (id.starts_with('<')) id.erase(0, 1);
  if (id.ends_with('>')) id.pop_back();
  return lower(trimmed(id, " \t\r\n\v\f"));
}

std::string InlineImageRewriter::dataURI(std::string_view mimeType, std::string_view base64) {
  const std::string type = trimmed(mimeType, " \t").empty() ? "application/octet-stream" : std::string(mimeType);
  return "data:" + type + ";base64," + std::string(base64);
}

std::string InlineImageRewriter::rewrite(const std::string& html, const std::map<std::string, std::string>& dataURIs) {
  if (dataURIs.empty()) return html;
  struct Match {
    std::size_t at;
    std::size_t length;
    const std::string* uri;
  };
  std::vector<Match> matches;
  // Lower-casing byte by byte keeps the length, so an offset found in folded also fits html.
  const std::string folded = lower(html);
  for (std::size_t at = folded.find("cid:"); at != std::string::npos; at = folded.find("cid:", at + 1)) {
    std::size_t end = at + 4;
    while (end < html.size() && !endsReference(html[end])) ++end;
    if (end == at + 4) continue;
    const auto found = dataURIs.find(normalizeID(std::string_view(html).substr(at + 4, end - at - 4)));
    if (found != dataURIs.end()) matches.push_back({at, end - at, &found->second});
    // The loop adds one, so the next search starts right after this reference.
    at = end - 1;
  }
  std::string out = html;
  // Working from the last match to the first keeps the offsets of the matches still to come valid.
  for (auto match = matches.rbegin(); match != matches.rend(); ++match) out.replace(match->at, match->length, *match->uri);
  return out;
}

}  // namespace mail
