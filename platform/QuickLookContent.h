#pragma once

#include "platform/Image.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What a preview shows of one file: the picture of an image file, the first lines of a text
// file, or else the file's icon and name. Read once per file shown, never the whole of a
// large file.
struct QuickLookContent {
  enum class Kind { picture, text, icon };

  Kind kind = Kind::icon;
  ImageRef picture;                // picture: at most `kLargestPixel` pixels on its longer side
  std::vector<std::string> lines;  // text: the first lines, tabs as four spaces

  static constexpr int kLargestPixel = 1024;
  static constexpr std::size_t kBytesRead = 8192;

  static QuickLookContent of(const std::string& path, std::size_t maxLines);
};

}  // namespace platform
