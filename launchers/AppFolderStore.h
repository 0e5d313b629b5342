#pragma once

#include "launchers/AppFolder.h"

#include <vector>

// The store of the user's application folders.
// Placeholder: an in-memory list until the launchers feature lands with its file.
class AppFolderStore {
 public:
  AppFolderStore() = default;
  AppFolderStore(const AppFolderStore&) = delete;
  AppFolderStore& operator=(const AppFolderStore&) = delete;

  std::vector<AppFolder> folders;
};
