#pragma once

#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/cover/CoverShowResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Console;
class DodiRerCoverController;

// The plain cover from the console: `cover plain MINX MAXX` asks the manager's one cover for
// a stretch the way the manager does (the first screen, its notch edge, the menus ending at
// MINX, our icon at MAXX) and `cover off` takes it down. The cover and its hooks stay the
// manager's, so there is never a second cover on the bar. Main thread only.
class CoverConsole {
 public:
  using Output = std::function<void(const std::string&)>;

  // `cover` gives the manager's cover, made on first need.
  CoverConsole(Output output, std::function<DodiRerCoverController&()> cover);
  ~CoverConsole();
  CoverConsole(const CoverConsole&) = delete;
  CoverConsole& operator=(const CoverConsole&) = delete;

  // Adds the `cover` command; the console keeps this object alive.
  static void addCommands(Console& console, std::shared_ptr<CoverConsole> cover);

  // The request for a stretch from `menusEnd` to an own icon at `ownIconMinX` on the first
  // screen; none without a screen.
  [[nodiscard]] static std::optional<CoverPlanInputs> inputs(double menusEnd, double ownIconMinX);
  // One line for an answer: the stretch covered, or the refusal's own words.
  [[nodiscard]] static std::string describe(const CoverShowResult& result);

  void plain(double menusEnd, double ownIconMinX);
  void off();

 private:
  Output output_;
  std::function<DodiRerCoverController&()> cover_;
};
