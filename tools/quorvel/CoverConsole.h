#pragma once

#include "menu-bar/CoverPlanInputs.h"
#include "menu-bar/CoverShowResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Console;
class DodiRerCoverController;
namespace platform {
class StatusButton;
}

// The plain cover from the console: `cover plain MINX MAXX` asks for it the way the manager
// will (the first screen, its notch edge, the menus ending at MINX, our icon at MAXX) and
// `cover off` takes it down. It owns the cover controller and re-plans with the same request
// whenever the controller asks. Main thread only.
class CoverConsole {
 public:
  using Output = std::function<void(const std::string&)>;

  // `modeSource` gives the status button whose appearance stands for the bar's.
  CoverConsole(Output output, std::function<platform::StatusButton*()> modeSource);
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
  DodiRerCoverController& controller() { return *controller_; }

 private:
  void replan();

  Output output_;
  std::unique_ptr<DodiRerCoverController> controller_;
  std::optional<CoverPlanInputs> inputs_;
};
