#pragma once

#include "usage/CountMath.h"

#include <cstdint>

namespace usage {

// The four token counts of one log line, or of a sum of lines. Cache reads are kept at
// full count; only units weigh them down.
struct TokenBreakdown {
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cacheCreation = 0;
  std::int64_t cacheRead = 0;

  TokenBreakdown& operator+=(const TokenBreakdown& other) {
    input = CountMath::add(input, other.input);
    output = CountMath::add(output, other.output);
    cacheCreation = CountMath::add(cacheCreation, other.cacheCreation);
    cacheRead = CountMath::add(cacheRead, other.cacheRead);
    return *this;
  }

  friend TokenBreakdown operator+(TokenBreakdown a, const TokenBreakdown& b) { return a += b; }
  friend bool operator==(const TokenBreakdown&, const TokenBreakdown&) = default;
};

}  // namespace usage
