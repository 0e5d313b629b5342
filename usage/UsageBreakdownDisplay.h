#pragma once

#include <string>
#include <vector>

namespace usage {

// One row of the by-model list.
struct UsageBreakdownModelRow {
  std::string label;
  std::string tokensText;
  // The row's total over the largest row's total.
  double fraction = 0;

  friend bool operator==(const UsageBreakdownModelRow&, const UsageBreakdownModelRow&) = default;
};

// One bar of the timeline.
struct UsageBreakdownDayBar {
  std::string dayLabel;
  std::string tokensText;
  double fraction = 0;
  bool isEmpty = true;

  friend bool operator==(const UsageBreakdownDayBar&, const UsageBreakdownDayBar&) = default;
};

// The input, output and cache (creation plus read) shares of the ring chart.
struct UsageRingModel {
  double inputFraction = 0;
  double outputFraction = 0;
  double cacheFraction = 0;
  std::string inputText;
  std::string outputText;
  std::string cacheText;
  bool isEmpty = true;

  friend bool operator==(const UsageRingModel&, const UsageRingModel&) = default;
};

// Everything the breakdown section draws.
struct UsageBreakdownDisplay {
  std::string rangeLabel;
  int selectedIndex = 0;
  std::string totalText;
  bool isEmpty = true;
  std::string inputText;
  std::string outputText;
  std::string cacheText;
  std::vector<UsageBreakdownModelRow> models;
  std::vector<UsageBreakdownDayBar> days;
  UsageRingModel ring;

  friend bool operator==(const UsageBreakdownDisplay&, const UsageBreakdownDisplay&) = default;
};

}  // namespace usage
