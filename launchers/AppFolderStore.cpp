#include "launchers/AppFolderStore.h"

#include "app/JsonWriter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kFileName = "app_folders.json";
constexpr std::size_t kLargestFile = 16u * 1024 * 1024;

const platform::SystemLog& log() {
  static const platform::SystemLog* shared = new platform::SystemLog(platform::kLogSubsystem, "launchers");
  return *shared;
}

// A key that is absent or null reads as no value; any other non-text makes the folder bad.
bool readOptionalText(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

std::optional<AppFolder> decodeFolder(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto id = object.find("id");
  const auto name = object.find("name");
  const auto members = object.find("members");
  if (id == object.end() || !id->is_string()) return std::nullopt;
  if (name == object.end() || !name->is_string()) return std::nullopt;
  if (members == object.end() || !members->is_array()) return std::nullopt;
  const auto uuid = platform::Uuid::fromString(id->get<std::string>());
  if (!uuid) return std::nullopt;
  AppFolder folder;
  folder.id = *uuid;
  folder.name = name->get<std::string>();
  for (const auto& member : *members) {
    if (!member.is_string()) return std::nullopt;
    folder.members.push_back(member.get<std::string>());
  }
  if (!readOptionalText(object, "glyph", folder.glyph)) return std::nullopt;
  if (!readOptionalText(object, "colorHex", folder.colorHex)) return std::nullopt;
  return folder;
}

}  // namespace

AppFolderStore::AppFolderStore() : AppFolderStore(platform::Paths::join(platform::Paths::dataFolder(), kFileName)) {}

AppFolderStore::AppFolderStore(std::string path) : path_(std::move(path)) { load(); }

std::optional<std::string> AppFolderStore::encode(const Contents& contents) {
  JsonWriter writer;
  writer.beginObject();
  writer.key("placement").string(folderPlacementRawValue(contents.placement));
  writer.key("folders").beginArray();
  for (const AppFolder& folder : contents.folders) {
    writer.beginObject();
    writer.key("id").string(folder.id.uuidString());
    writer.key("name").string(folder.name);
    writer.key("members").beginArray();
    for (const auto& member : folder.members) writer.string(member);
    writer.endArray();
    if (folder.glyph) writer.key("glyph").string(*folder.glyph);
    if (folder.colorHex) writer.key("colorHex").string(*folder.colorHex);
    writer.endObject();
  }
  writer.endArray();
  writer.endObject();
  return writer.finish();
}

std::optional<AppFolderStore::Contents> AppFolderStore::decode(std::string_view text) {
  const auto root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  const auto placement = root.find("placement");
  const auto folders = root.find("folders");
  if (placement == root.end() || !placement->is_string()) return std::nullopt;
  if (folders == root.end() || !folders->is_array()) return std::nullopt;
  Contents contents;
  const auto parsed = folderPlacementFromRawValue(placement->get<std::string>());
  if (!parsed) return std::nullopt;
  contents.placement = *parsed;
  for (const auto& object : *folders) {
    auto folder = decodeFolder(object);
    // One bad folder spoils the whole file.
    if (!folder) return std::nullopt;
    contents.folders.push_back(std::move(*folder));
  }
  return contents;
}

void AppFolderStore::load() {
  if (const auto folder = platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never); !folder) {
    // Nothing is read from a refused folder, and nothing written over a file never read.
    writesBlocked_ = folder.error() != platform::FolderRefusal::missing;
    return;
  }
  auto text = platform::Files::read(path_, kLargestFile);
  if (!text && text.error().code == ENOENT) return;
  if (text) {
    if (auto contents = decode(*text)) {
      placement_ = contents->placement;
      folders_ = std::move(contents->folders);
      return;
    }
  }
  // Start empty, as if there were no file, but keep the user's folders out of harm's way.
  auto aside = platform::SetAside::file(path_);
  if (!aside) {
    writesBlocked_ = true;
    log().error("app folders file unreadable and could not be set aside; not writing it");
    return;
  }
  log().info("unreadable app folders file set aside as " + *aside);
}

void AppFolderStore::save() {
  if (!writesBlocked_ && platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::ifMissing)) {
    if (const auto text = encode(Contents{placement_, folders_})) {
      (void)platform::Files::writeAtomically(path_, *text, platform::Files::kPrivateFile);
    }
  }
  if (onChange) onChange();
}

void AppFolderStore::setPlacement(FolderPlacement placement) {
  if (placement == placement_) return;
  placement_ = placement;
  save();
}

const AppFolder* AppFolderStore::folder(const platform::Uuid& id) const {
  const auto found = std::ranges::find(folders_, id, &AppFolder::id);
  return found == folders_.end() ? nullptr : &*found;
}

AppFolder* AppFolderStore::mutableFolder(const platform::Uuid& id) {
  const auto found = std::ranges::find(folders_, id, &AppFolder::id);
  return found == folders_.end() ? nullptr : &*found;
}

std::optional<std::size_t> AppFolderStore::index(const platform::Uuid& id) const {
  const auto found = std::ranges::find(folders_, id, &AppFolder::id);
  if (found == folders_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - folders_.begin());
}

platform::Uuid AppFolderStore::createFolder(const std::string& name) {
  AppFolder folder;
  folder.id = platform::Uuid::random();
  folder.name = name;
  folders_.push_back(folder);
  save();
  return folder.id;
}

void AppFolderStore::addMember(const std::string& member, const platform::Uuid& folderID) {
  AppFolder* folder = mutableFolder(folderID);
  if (!folder || std::ranges::find(folder->members, member) != folder->members.end()) return;
  folder->members.push_back(member);
  save();
}

void AppFolderStore::removeMember(const std::string& member, const platform::Uuid& folderID) {
  AppFolder* folder = mutableFolder(folderID);
  if (!folder) return;
  std::erase(folder->members, member);
  save();
}

void AppFolderStore::renameFolder(const platform::Uuid& id, const std::string& name) {
  AppFolder* folder = mutableFolder(id);
  if (!folder) return;
  folder->name = name;
  save();
}

void AppFolderStore::deleteFolder(const platform::Uuid& id) {
  std::erase_if(folders_, [&](const AppFolder& folder) { return folder.id == id; });
  save();
}

void AppFolderStore::moveFolder(const platform::Uuid& id, int offset) {
  const auto from = index(id);
  if (!from) return;
  const long long to = static_cast<long long>(*from) + offset;
  if (to < 0 || to >= static_cast<long long>(folders_.size())) return;
  std::swap(folders_[*from], folders_[static_cast<std::size_t>(to)]);
  save();
}

void AppFolderStore::setAppearance(const platform::Uuid& id, std::optional<std::string> glyph,
                                   std::optional<std::string> colorHex) {
  AppFolder* folder = mutableFolder(id);
  if (!folder) return;
  folder->glyph = std::move(glyph);
  folder->colorHex = std::move(colorHex);
  save();
}

void AppFolderStore::setAppearanceForAll(const std::optional<std::string>& glyph,
                                         const std::optional<std::string>& colorHex) {
  if (folders_.empty()) return;
  for (AppFolder& folder : folders_) {
    folder.glyph = glyph;
    folder.colorHex = colorHex;
  }
  save();
}
