#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// Enumerations stored by a string raw value. Each one specialises RawValues<E> with `cases`:
// every case paired with its raw value, in the enumeration's declared order. Reading a raw
// value is an exact, case-sensitive match.
template <class E>
struct RawValues;

template <class E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [candidate, raw] : RawValues<E>::cases) {
    if (candidate == value) return raw;
  }
  return {};
}

template <class E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
  for (const auto& [candidate, text] : RawValues<E>::cases) {
    if (text == raw) return candidate;
  }
  return std::nullopt;
}

// Every case, in declared order.
template <class E>
constexpr auto allCases() {
  constexpr std::size_t count = RawValues<E>::cases.size();
  std::array<E, count> out{};
  for (std::size_t i = 0; i < count; ++i) out[i] = RawValues<E>::cases[i].first;
  return out;
}

// Every raw value, in declared order.
template <class E>
constexpr auto allRawValues() {
  constexpr std::size_t count = RawValues<E>::cases.size();
  std::array<std::string_view, count> out{};
  for (std::size_t i = 0; i < count; ++i) out[i] = RawValues<E>::cases[i].second;
  return out;
}

template <class E, std::size_t N>
using RawValueTable = std::array<std::pair<E, std::string_view>, N>;
