#include "launchers/AppCategories.h"

#include "app/LocalizedNameOrder.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr std::string_view kPrefix = "public.app-category.";

const std::map<std::string, std::string>& names() {
  static const auto* table = new std::map<std::string, std::string>{
      {"public.app-category.business", "Business"},
      {"public.app-category.developer-tools", "Developer Tools"},
      {"public.app-category.education", "Education"},
      {"public.app-category.entertainment", "Entertainment"},
      {"public.app-category.finance", "Finance"},
      {"public.app-category.games", "Games"},
      {"public.app-category.graphics-design", "Graphics & Design"},
      {"public.app-category.healthcare-fitness", "Health & Fitness"},
      {"public.app-category.lifestyle", "Lifestyle"},
      {"public.app-category.medical", "Medical"},
      {"public.app-category.music", "Music"},
      {"public.app-category.news", "News"},
      {"public.app-category.photography", "Photography"},
      {"public.app-category.productivity", "Productivity"},
      {"public.app-category.reference", "Reference"},
      {"public.app-category.social-networking", "Social Networking"},
      {"public.app-category.sports", "Sports"},
      {"public.app-category.travel", "Travel"},
      {"public.app-category.utilities", "Utilities"},
      {"public.app-category.video", "Video"},
      {"public.app-category.weather", "Weather"},
  };
  return *table;
}

std::optional<std::string> folderName(const std::string& category) {
  if (!category.starts_with(kPrefix)) return std::nullopt;
  if (const auto found = names().find(category); found != names().end()) return found->second;
  if (category.ends_with("-games")) return "Games";
  return std::nullopt;
}

}  // namespace

std::vector<AppCategories::ProposedFolder> AppCategories::proposedFolders(const std::vector<InstalledApp>& apps,
                                                                          const std::set<std::string>& excluding) {
  std::map<std::string, std::vector<std::string>> members;
  std::vector<std::string> order;
  for (const InstalledApp& app : apps) {
    if (excluding.contains(app.bundleID) || !app.category) continue;
    const auto name = folderName(*app.category);
    if (!name) continue;
    auto& list = members[*name];
    if (list.empty()) order.push_back(*name);
    list.push_back(app.bundleID);
  }
  std::erase_if(order, [&](const std::string& name) { return members[name].size() < 2; });
  const LocalizedNameOrder collation;
  std::ranges::stable_sort(order, [&](const std::string& a, const std::string& b) { return collation.less(a, b); });
  std::vector<ProposedFolder> folders;
  for (const auto& name : order) folders.push_back(ProposedFolder{name, std::move(members[name])});
  return folders;
}
