#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace usage {

// A drawn badge: its pixels and its size in points (which need not be whole pixels).
struct BadgePicture {
  platform::ImageRef image;
  platform::Size size;
};

}  // namespace usage
