#pragma once

#include "launchers/AppFolder.h"
#include "launchers/FolderPlacement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's app folders and where they stand, kept in app_folders.json in the data folder.
// Read once when made; written whole after every change. A file that cannot be read starts
// the store empty, after being set aside so the next write cannot destroy it. Main thread only.
class AppFolderStore {
 public:
  // Loads from the data folder.
  AppFolderStore();
  // Loads from `path` (tests and the data folder's default use this).
  explicit AppFolderStore(std::string path);
  AppFolderStore(const AppFolderStore&) = delete;
  AppFolderStore& operator=(const AppFolderStore&) = delete;

  const std::vector<AppFolder>& folders() const { return folders_; }
  FolderPlacement placement() const { return placement_; }
  // A different value is stored and saved; the same one does nothing.
  void setPlacement(FolderPlacement placement);

  const AppFolder* folder(const platform::Uuid& id) const;
  std::optional<std::size_t> index(const platform::Uuid& id) const;

  platform::Uuid createFolder(const std::string& name);
  // Nothing happens (and nothing is written) for an unknown folder or a member already there.
  void addMember(const std::string& member, const platform::Uuid& folderID);
  // Removes every occurrence; saves whenever the folder exists.
  void removeMember(const std::string& member, const platform::Uuid& folderID);
  void renameFolder(const platform::Uuid& id, const std::string& name);
  // Removes every folder with that id; saves even when none matched.
  void deleteFolder(const platform::Uuid& id);
  // Swaps the folder with the one `offset` places away; nothing when either is missing.
  void moveFolder(const platform::Uuid& id, int offset);
  void setAppearance(const platform::Uuid& id, std::optional<std::string> glyph, std::optional<std::string> colorHex);
  // Nothing without folders; otherwise one save after every folder changed.
  void setAppearanceForAll(const std::optional<std::string>& glyph, const std::optional<std::string>& colorHex);

  // Called after every save, whether or not the write worked.
  std::function<void()> onChange;

  const std::string& path() const { return path_; }
  // The file's text for a placement and folders, and the reverse (none for any bad part).
  struct Contents {
    FolderPlacement placement = FolderPlacement::top;
    std::vector<AppFolder> folders;
  };
  static std::optional<std::string> encode(const Contents& contents);
  static std::optional<Contents> decode(std::string_view text);

 private:
  void load();
  void save();
  AppFolder* mutableFolder(const platform::Uuid& id);

  std::string path_;
  std::vector<AppFolder> folders_;
  FolderPlacement placement_ = FolderPlacement::top;
  // An unreadable file that could not be set aside: it stays as it is, so nothing is written.
  bool writesBlocked_ = false;
};
