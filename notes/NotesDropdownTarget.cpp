#include "notes/NotesDropdownTarget.h"

#include <algorithm>

NotesDropdownTarget notesDropdownTarget(const std::optional<std::string>& pinnedID,
                                        const std::vector<std::string>& cachedIDs, bool cacheLoaded) {
  if (!pinnedID || pinnedID->empty()) return NotesDropdownTarget::list();
  if (cacheLoaded && std::ranges::find(cachedIDs, *pinnedID) == cachedIDs.end()) return NotesDropdownTarget::list();
  return NotesDropdownTarget::note(*pinnedID);
}
