#include "platform/sim/SystemRoot.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLocations.h"
#include "platform/sim/Driver.h"

#include <mutex>

namespace sim {
namespace {

std::mutex& rootLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string>& rootOverride() {
  static std::optional<std::string> folder;
  return folder;
}

// Texts inside the property list are escaped, so a name cannot break its structure.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string systemRoot() {
  std::lock_guard held(rootLock());
  if (rootOverride()) return *rootOverride();
  return platform::Paths::join(platform::Paths::home(), ".system-root");
}

void setSystemRoot(std::optional<std::string> folder) {
  std::lock_guard held(rootLock());
  rootOverride() = std::move(folder);
}

std::optional<std::string> installBundle(const std::string& systemFolder, const std::string& name,
                                         const std::optional<std::string>& identifier,
                                         const std::optional<std::string>& category) {
  namespace Files = platform::Files;
  const std::string bundle = platform::SystemLocations::path(systemFolder) + "/" + name + ".app";
  if (!Files::createFolders(bundle + "/Contents/MacOS", Files::kPlainFolder)) return std::nullopt;
  std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "<key>CFBundleExecutable</key><string>" + escaped(name) + "</string>\n";
  if (identifier) plist += "<key>CFBundleIdentifier</key><string>" + escaped(*identifier) + "</string>\n";
  if (category) plist += "<key>LSApplicationCategoryType</key><string>" + escaped(*category) + "</string>\n";
  plist += "</dict>\n</plist>\n";
  if (!Files::writeAtomically(bundle + "/Contents/Info.plist", plist, Files::kPlainFile)) return std::nullopt;
  return bundle;
}

void seedSampleApplications() {
  struct Sample {
    const char* folder;
    const char* name;
    const char* identifier;
    const char* category;
  };
  static constexpr Sample kSamples[] = {
      {"/Applications", "Safari", "com.apple.Safari", "public.app-category.productivity"},
      {"/Applications", "Keynote", "com.apple.iWork.Keynote", "public.app-category.productivity"},
      {"/Applications", "Pixel Forge", "com.example.pixelforge", "public.app-category.graphics-design"},
      {"/System/Applications", "Calendar", "com.apple.iCal", "public.app-category.productivity"},
      {"/System/Applications", "Mail", "com.apple.mail", "public.app-category.productivity"},
      {"/System/Applications", "Music", "com.apple.Music", "public.app-category.music"},
      {"/System/Applications", "Notes", "com.apple.Notes", "public.app-category.productivity"},
      {"/System/Applications", "Preview", "com.apple.Preview", "public.app-category.photography"},
      {"/System/Applications/Utilities", "Activity Monitor", "com.apple.ActivityMonitor", "public.app-category.utilities"},
      {"/System/Applications/Utilities", "Terminal", "com.apple.Terminal", "public.app-category.utilities"},
      {"/System/Library/CoreServices", "Finder", "com.apple.finder", nullptr},
  };
  for (const Sample& sample : kSamples) {
    (void)installBundle(sample.folder, sample.name, std::string(sample.identifier),
                        sample.category ? std::optional<std::string>(sample.category) : std::nullopt);
  }
  // What opens which kind of document on this system, its default first ("/": folders).
  const std::string preview = platform::SystemLocations::path("/System/Applications/Preview.app");
  const std::string safari = platform::SystemLocations::path("/Applications/Safari.app");
  const std::string finder = platform::SystemLocations::path("/System/Library/CoreServices/Finder.app");
  Driver driver;
  for (const char* picture : {"png", "jpg", "jpeg", "gif", "tiff", "heic"}) {
    driver.setOpenHandlers(picture, {preview}, preview);
  }
  driver.setOpenHandlers("pdf", {preview, safari}, preview);
  for (const char* page : {"html", "htm"}) driver.setOpenHandlers(page, {safari}, safari);
  driver.setOpenHandlers("/", {finder}, finder);
}

}  // namespace sim

namespace platform {

std::string SystemLocations::path(const std::string& systemPath) {
  if (!systemPath.starts_with("/")) return systemPath;
  return sim::systemRoot() + systemPath;
}

}  // namespace platform
