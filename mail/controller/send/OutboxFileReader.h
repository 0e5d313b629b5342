#pragma once

#include "platform/FileDescriptor.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// Reads the single outbox.json of earlier versions as a stream, one message at a time, so that
// moving it into the outbox folder holds one message in memory however many it kept. Each entry
// of "messages" is handed over as its JSON without the big texts: its "raw" text apart, and
// each attachment's "data" replaced by "bytes", the size it decodes to.
namespace OutboxFileReader {
// One entry; answering false stops the reading, which then fails.
using Each = std::function<bool(nlohmann::json entry, std::string raw)>;
// Reads the whole file; false when it is not an outbox file (or `each` stopped it): the entries
// handed over before then are all the caller has. No single text may pass `mostTokenBytes`.
bool read(const platform::FileDescriptor& file, const Each& each, std::size_t mostTokenBytes);
// What a base64url text (padding optional) decodes to, or nothing when it does not decode.
std::optional<std::size_t> decodedSize(std::string_view text);
}  // namespace OutboxFileReader

}  // namespace mail
