#pragma once

#include <vector>

namespace platform {

// How a stack takes room back from its views when they do not fit: the views that resist
// compression least give way first; among views of one priority, texts that can truncate give
// way before the others; views that give way together share the shortfall evenly.
namespace StackCompressionMath {

struct Squeezable {
  double length = 0;             // the natural length along the stack
  float resistance = 750;        // compression resistance priority
  bool truncates = false;        // a text that ellipsizes when narrower than itself
};

// The lengths after taking `shortfall` points back (none when it is not positive), each at
// least zero; when the views hold less than the shortfall they all end at zero.
std::vector<double> compressedLengths(const std::vector<Squeezable>& views, double shortfall);

}  // namespace StackCompressionMath
}  // namespace platform
