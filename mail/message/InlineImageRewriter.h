#pragma once

#include <map>
#include <string>
#include <string_view>

namespace mail {

// Inline images of an HTML body: "cid:" references turned into data URIs.
namespace InlineImageRewriter {
// The key of a content id: trimmed, "cid:" and angle brackets dropped, lower case.
std::string normalizeID(std::string_view contentID);
// "data:" + type + ";base64," + text; an empty type reads "application/octet-stream".
std::string dataURI(std::string_view mimeType, std::string_view base64);
// Every "cid:" reference whose key is in the map replaced by its data URI; others stay.
std::string rewrite(const std::string& html, const std::map<std::string, std::string>& dataURIs);
}  // namespace InlineImageRewriter

}  // namespace mail
