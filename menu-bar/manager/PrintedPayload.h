#pragma once

#include <string>
#include <vector>

// How the diagnostics log writes the payloads of refusals and gaps: a text quoted, a list of
// names bracketed, a measure always with a decimal point.
namespace PrintedPayload {

// "Wi-Fi"; quotes, backslashes and line breaks escaped, since names come from other applications.
[[nodiscard]] std::string quoted(const std::string& text);
// ["Clock", "Wi-Fi"].
[[nodiscard]] std::string names(const std::vector<std::string>& names);
// The texts in order with `separator` between them.
[[nodiscard]] std::string joined(const std::vector<std::string>& texts, const std::string& separator);
// The shortest form that reads back the same, with a decimal point: 12.5, 36.0.
[[nodiscard]] std::string measure(double value);

}  // namespace PrintedPayload
