#include "launchers/AppItemActions.h"

namespace {

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::vector<std::vector<std::string>> appActionSections(const AppActionContext& context) {
  std::vector<std::vector<std::string>> sections;
  sections.push_back({"Open", "Show Package Contents", "Reveal In Finder", "Get Info"});
  std::vector<std::string> folders;
  if (context.currentFolderName) {
    folders.push_back("Remove From " + quoted(*context.currentFolderName));
    for (const auto& name : context.otherFolderNames) folders.push_back("Move To " + quoted(name));
  } else {
    for (const auto& name : context.otherFolderNames) folders.push_back("Add To " + quoted(name));
  }
  folders.emplace_back("Move To A New Folder\u2026");
  sections.push_back(std::move(folders));
  if (context.isRunning) sections.push_back({"Hide", "Quit"});
  sections.push_back({"Move To Trash"});
  sections.push_back({"Manage Folders\u2026"});
  return sections;
}

std::string finderGetInfoScript(const std::string& path) {
  const std::string escaped = replacedAll(replacedAll(path, "\\", "\\\\"), "\"", "\\\"");
  return "tell application \"Finder\"\nactivate\nopen information window of (POSIX file \"" + escaped +
         "\" as alias)\nend tell";
}
