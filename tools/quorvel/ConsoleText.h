#pragma once

#include "platform/Geometry.h"

#include <string>

// How the console writes keys and frames.
namespace ConsoleText {
// U+0001 inside keys, made visible as U+2401.
std::string visibleKey(const std::string& key);
// "x,y WxH" with one decimal.
std::string frame(const platform::Rect& frame);
}  // namespace ConsoleText
