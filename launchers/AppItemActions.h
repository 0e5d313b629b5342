#pragma once

#include <optional>
#include <string>
#include <vector>

// What the actions of one application depend on.
struct AppActionContext {
  bool isRunning = false;
  // The app folder the application is taken to be in.
  std::optional<std::string> currentFolderName;
  // Every other app folder, in store order.
  std::vector<std::string> otherFolderNames;
};

// The titles of an application's actions, in five sections: open and inspect; the folder
// moves; Hide and Quit while it runs; Move To Trash; Manage Folders….
std::vector<std::vector<std::string>> appActionSections(const AppActionContext& context);

// The script that opens Finder's information window for `path`: every backslash doubled, then
// every double quote escaped, so any path stays one string literal.
std::string finderGetInfoScript(const std::string& path);
