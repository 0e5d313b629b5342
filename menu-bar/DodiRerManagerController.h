#pragma once

#include <optional>
#include <string>
#include <vector>

// The hide-and-reveal manager as the application shell drives it.
// Placeholder: until the manager itself lands it keeps the state the shell reads and
// records each request, so the shell's wiring can be watched.
class DodiRerManagerController {
 public:
  // True when the system's major version is greater than 26; computed once.
  static bool isMac27();
  static void resetForTesting();

  bool collapsed = false;

  void applyControlInteraction();
  void applyHoverReveal();
  void applyTightSpacingSetting();
  void toggleTuckFromHotKey();
  void hideLeftOfSeparator();
  void reveal(int line);
  void replanCoverIfShown(bool retryTight, bool fromAppActivation, bool fromSpaceChange, const char* file, int line);
  void openHiddenItem(const std::string& bundleID, const std::optional<std::string>& detail);

  // Each request as one short line ("reveal", "replan activation", ...).
  const std::vector<std::string>& requestsForTesting() const { return requests_; }

 private:
  std::vector<std::string> requests_;
};
