/*
 * Searches application names by the user's language rules and composes the pane's texts.
 * filteredApps trims the search and asks nameContains about each name; the other functions turn a
 * folder, a typed name or a list of proposals into text and keep no state.
 */
#include "launchers/FolderManagerLogic.h"

#include "app/NameCollationLocale.h"
#include "app/TextTrim.h"
#include "launchers/AppFolder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/unistr.h>

#include <memory>

namespace FolderManagerLogic {

bool nameContains(std::string_view name, std::string_view text) {
  if (text.empty()) return true;
  const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const icu::UnicodeString target = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(nameCollationLocale(), status));
  if (U_FAILURE(status) || !collator) {
    // Without the language's rules, a plain case fold still finds the name.
    icu::UnicodeString foldedName = target;
    icu::UnicodeString foldedText = pattern;
    // foldCase changes its string in place, hence the copies of the const originals.
    return foldedName.foldCase().indexOf(foldedText.foldCase()) >= 0;
  }
  // Secondary strength: letters and accents count, case does not.
  collator->setStrength(icu::Collator::SECONDARY);
  // StringSearch works only with a rule-based collator; another kind goes to the case fold below.
  icu::RuleBasedCollator* rules = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
  if (!rules) {
    icu::UnicodeString foldedName = target;
    icu::UnicodeString foldedText = pattern;
    return foldedName.foldCase().indexOf(foldedText.foldCase()) >= 0;
  }
  // The pattern comes first, then the text. The search borrows the collator, which therefore has
  // to outlive it. At this strength "zoe" finds "Zoe" but not "Zoë".
  icu::StringSearch search(pattern, target, rules, nullptr, status);
  if (U_FAILURE(status)) return false;
  const int32_t found = search.first(status);
  // A match at position 0 counts as found; only USEARCH_DONE means there is none.
  return U_SUCCESS(status) && found != USEARCH_DONE;
}

std::vector<InstalledApp> filteredApps(const std::vector<InstalledApp>& installed, std::string_view search) {
  const std::string text = TextTrim::whitespaceAndNewlines(search);
  // The test follows the trimming, so a search of spaces alone shows the whole list.
  if (text.empty()) return installed;
  std::vector<InstalledApp> shown;
  for (const auto& app : installed) {
    if (nameContains(app.name, text)) shown.push_back(app);
  }
  return shown;
}

std::string appsHeaderText(const AppFolder* selected) {
  if (!selected) return "Apps - select a folder";
  return "Apps in \u201C" + selected->name + "\u201D";
}

std::optional<std::string> folderName(std::string_view typed) {
  std::string name = TextTrim::whitespaceAndNewlines(typed);
  if (name.empty()) return std::nullopt;
  return name;
}

std::string autoOrganizeMessage(std::size_t proposals) {
  // 1 gives "Create 1 folder?" and 3 gives "Create 3 folders?".
  return "Create " + std::to_string(proposals) + " folder" + (proposals == 1 ? "" : "s") + "?";
}

std::string autoOrganizeInformative(const std::vector<AppCategories::ProposedFolder>& proposals) {
  std::string lines;
  for (const auto& proposal : proposals) {
    // The break goes before each line but the first, so the text does not end in an empty line.
    if (!lines.empty()) lines += "\n";
    lines += "\u2022  " + proposal.name + "  (" + std::to_string(proposal.members.size()) + ")";
  }
  return "These groups will be added from your apps' categories. Your existing folders are left untouched.\n\n" + lines;
}

}  // namespace FolderManagerLogic
