#include "platform/ExtendedAttributes.h"

#include <cerrno>
#include <sys/xattr.h>

namespace platform {

namespace {
std::string userName(std::string_view name) { return "user." + std::string(name); }
}  // namespace

std::expected<void, FileError> Files::setExtendedAttribute(const std::string& path, std::string_view name,
                                                           std::string_view bytes) {
  if (::setxattr(path.c_str(), userName(name).c_str(), bytes.data(), bytes.size(), 0) != 0) {
    return std::unexpected(FileError::fromErrno("set attribute " + std::string(name) + " on " + path, errno));
  }
  return {};
}

std::expected<std::string, FileError> Files::extendedAttribute(const std::string& path, std::string_view name) {
  const std::string attribute = userName(name);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
    if (size < 0) break;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = ::getxattr(path.c_str(), attribute.c_str(), value.data(), value.size());
    if (read >= 0) {
      value.resize(static_cast<std::size_t>(read));
      return value;
    }
    if (errno != ERANGE) break;  // grew in between: ask again
  }
  return std::unexpected(FileError::fromErrno("read attribute " + std::string(name) + " of " + path, errno));
}

}  // namespace platform
