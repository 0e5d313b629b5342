#pragma once

#include "mail/model/Envelope.h"

#include <string_view>
#include <vector>

namespace mail {

// The local search over messages already loaded.
namespace MailSearch {

// Envelopes holding every query word in sender, subject or snippet, best first: sender
// matches starting with the first word, other sender matches, subject matches, the rest;
// newer first within a rank, else input order. A blank query matches nothing.
std::vector<Envelope> rankedFilter(const std::vector<Envelope>& envelopes, std::string_view query);

}  // namespace MailSearch
}  // namespace mail
