#pragma once

#include "usage/ByteScan.h"

#include <gtest/gtest.h>

namespace usagetests {

namespace ByteScan = usage::ByteScan;

inline const char* widthName(ByteScan::Width width) {
  switch (width) {
    case ByteScan::Width::scalar: return "scalar";
    case ByteScan::Width::sse2: return "SSE2";
    case ByteScan::Width::avx2: return "AVX2";
  }
  return "?";
}

// Runs `check` once at each width this processor offers, every search set to that width, so
// one reference holds them all to the same answers.
template <class Check>
void atEveryScanWidth(Check&& check) {
  for (const ByteScan::Width width : {ByteScan::Width::scalar, ByteScan::Width::sse2, ByteScan::Width::avx2}) {
    if (width > ByteScan::widest()) continue;
    SCOPED_TRACE(widthName(width));
    struct Restore {
      ByteScan::Width before;
      ~Restore() { ByteScan::useWidthForTesting(before); }
    } restore{ByteScan::useWidthForTesting(width)};
    ASSERT_EQ(ByteScan::width(), width);
    check();
  }
}

}  // namespace usagetests
