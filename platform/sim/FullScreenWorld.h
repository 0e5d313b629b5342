#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class Desktop;
struct Display;
struct SimWindow;

// Full-screen Spaces of the simulated desktop. Space 1 is the desktop of every display; each
// full-screen Space belongs to one display, where the application's window fills the screen
// and the application's own bar replaces the desktop's. That bar waits above the top edge
// until the pointer reaches the display's top row, then comes down opaque in the
// application's colour and stays while the pointer is on the bar or the title-bar strip under it.
class FullScreenWorld {
 public:
  static constexpr std::uint64_t kDesktopSpace = 1;
  static constexpr double kStripHeight = 28;
  static constexpr double kSlideSeconds = 0.4;
  static constexpr int kSlideSteps = 24;  // 1/60 s apart

  struct Space {
    std::uint64_t number = 0;
    std::uint32_t display = 0;
    pid_t pid = 0;
    platform::Color colour;
    std::uint32_t appWindow = 0;
    std::uint32_t stripWindow = 0;
    std::uint32_t barWindow = 0;
    bool barDown = false;
  };

  static FullScreenWorld& shared();
  void reset();

  // Opens a full-screen Space for the application on the display; 0 for an unknown process
  // or display. The same application on the same display answers its Space again.
  std::uint64_t enter(Desktop& desktop, pid_t pid, std::uint32_t display);
  // Makes `number` current and starts the slide; false for an unknown Space.
  bool switchTo(Desktop& desktop, std::uint64_t number);
  // The current full-screen Space's bar follows the pointer (nothing during a slide).
  void followPointer(Desktop& desktop);
  // The bar world listed its windows anew: the desktop's own windows stay off the display
  // that shows a full-screen Space.
  void afterBarSync(Desktop& desktop);

  const Space* space(std::uint64_t number) const;
  const Space* spaceOfDisplay(std::uint32_t display) const;
  // The full-screen Space the display shows now, if any.
  const Space* shownOn(const Display& display) const;
  bool sliding() const { return slide_.has_value(); }
  // Where the window list reports a window: during a slide, the program's all-Spaces windows
  // and the incoming Space's windows move by the slide's offset.
  platform::Rect listedBounds(const SimWindow& window) const;

 private:
  struct Slide {
    std::uint64_t generation = 0;
    std::uint32_t display = 0;
    std::uint64_t incoming = 0;
    int step = 0;
    int sign = 1;
    double width = 0;
    double offset() const;
  };

  Space* mutableSpace(std::uint64_t number);
  void showSpaces(Desktop& desktop);
  void parkDesktopWindows(Desktop& desktop, const Space& shown);
  void unparkDesktopWindows(Desktop& desktop);
  void placeBar(Desktop& desktop, const Space& space);
  void scheduleSlide(std::uint64_t generation);
  void slideStep(std::uint64_t generation, int step);
  bool shiftsDuringSlide(const SimWindow& window) const;

  std::vector<Space> spaces_;
  std::uint64_t nextSpace_ = 2;
  std::set<std::uint32_t> parked_;  // desktop windows taken off screen by a full-screen Space
  std::optional<pid_t> desktopFrontmost_;
  std::optional<Slide> slide_;
  std::uint64_t generation_ = 0;
};

}  // namespace sim
