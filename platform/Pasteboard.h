#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image;
using ImageRef = std::shared_ptr<const Image>;

// A system pasteboard: items of typed data, and a change count that moves each time an owner
// clears it to write something new.
class Pasteboard {
 public:
  // The type of plain text.
  static constexpr std::string_view typeString = "public.utf8-plain-text";
  static constexpr std::string_view typePNG = "public.png";
  static constexpr std::string_view typeTIFF = "public.tiff";
  static constexpr std::string_view typeFileURL = "public.file-url";
  // Rich text: with attachments, without, and as a web page.
  static constexpr std::string_view typeRTFD = "com.apple.flat-rtfd";
  static constexpr std::string_view typeRTF = "public.rtf";
  static constexpr std::string_view typeHTML = "public.html";

  // The pasteboard that copy and paste use.
  static Pasteboard& general();

  std::int64_t changeCount() const;
  // Every type any item offers, each once, in the order first offered.
  std::vector<std::string> types() const;
  // The bytes of that type from the first item that holds it; nothing when none does.
  std::optional<std::string> data(std::string_view type) const;
  // The pasteboard's text of that type, or nothing when it holds none.
  std::optional<std::string> string(std::string_view type = typeString) const;
  // The file-system paths of the items that are file URLs, in item order; other URLs are
  // passed over. Nothing when no item is a file URL.
  std::optional<std::vector<std::string>> fileURLs() const;
  // A picture some item offers as an image object; empty when none does.
  ImageRef image() const;

  // Empties the pasteboard to write new contents; answers the new change count.
  std::int64_t clearContents();
  // Writes put their data on the first item (a new one when there is none).
  bool setString(std::string_view text, std::string_view type = typeString);
  bool setData(std::string_view bytes, std::string_view type);
  // One item per path, as file URLs.
  bool writeFileURLs(const std::vector<std::string>& paths);
  // One item holding the picture as an image object and as TIFF data.
  bool writeImage(const ImageRef& image);

 private:
  Pasteboard() = default;
};

}  // namespace platform
