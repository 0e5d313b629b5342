#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kFallbackBundleIdentifier = "com.ovtek.Quorvel";

// An application bundle folder: <name>.app/Contents/{Info.plist, MacOS/<executable>}.
class Bundle {
 public:
  // The running program's bundle, found from the executable's location; a program that does
  // not run from a bundle has no identifier or build.
  static const Bundle& main();
  static void setMainForTesting(std::optional<Bundle> bundle);
  // The bundle at `path`, or nothing when there is no readable Info.plist there.
  static std::optional<Bundle> at(const std::string& path);

  Bundle(std::string path, std::optional<std::string> identifier, std::optional<std::string> build,
         std::optional<std::string> executable, std::map<std::string, std::string> infoStrings = {})
      : path_(std::move(path)), identifier_(std::move(identifier)), build_(std::move(build)),
        executable_(std::move(executable)), infoStrings_(std::move(infoStrings)) {}

  const std::string& path() const { return path_; }
  const std::optional<std::string>& identifier() const { return identifier_; }
  // CFBundleVersion when it is a string.
  const std::optional<std::string>& build() const { return build_; }
  std::optional<std::string> executablePath() const;
  // Any entry of the information dictionary that holds a string ("LSApplicationCategoryType").
  std::optional<std::string> infoString(const std::string& key) const;

 private:
  std::string path_;
  std::optional<std::string> identifier_;
  std::optional<std::string> build_;
  std::optional<std::string> executable_;
  std::map<std::string, std::string> infoStrings_;
};

}  // namespace platform
