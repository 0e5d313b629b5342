#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The console's readings of its arguments. Each takes the whole word or nothing, so "1.5",
// "1e3" or "-1" are refused rather than cut to some other number.
namespace ConsoleArguments {
// A duration: finite and not negative.
std::optional<double> seconds(const std::string& text);
// A count, index, version or process id: plain decimal digits up to `most`.
std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t most);
// A global coordinate: finite, within a reach no display arrangement exceeds.
std::optional<double> coordinate(const std::string& text);
// Any finite number.
std::optional<double> number(const std::string& text);
// A length in points: finite, not negative, at most `most`.
std::optional<double> points(const std::string& text, double most);
std::optional<bool> onOff(const std::string& text);
// Modifier keys held with a click or a press: names joined by "+" ("cmd", "shift", "opt",
// "ctrl", and "command", "option", "alt", "control"); none for any other word.
std::optional<std::uint64_t> modifiers(const std::string& text);
}  // namespace ConsoleArguments
