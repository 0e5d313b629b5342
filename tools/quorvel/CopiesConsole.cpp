/*
 * Adds a console command that reports, for the cover's copies on other displays, their frame,
 * visibility and the picture they show. The picture is named by matching the image in the copy's
 * layer against the photos kept for that display, first those of copyPhotos(), then the variants
 * of copyWindows(). It only reads the controller's state.
 */
#include "tools/quorvel/CopiesConsole.h"

#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"

#include <fmt/format.h>

namespace {

std::string pictureName(const DodiRerCoverController& cover, DodiRerCoverController::DisplayID id,
                        const platform::ImageRef& shown) {
  // Answered first, because a photo slot that is still empty could otherwise compare equal to an
  // empty image and be named as shown.
  if (!shown) return "nothing";
  if (const auto own = cover.copyPhotos().pictures().find(id); own != cover.copyPhotos().pictures().end()) {
    // tookDimmed describes `image`, and `other` is its opposite: when it is true, `image` is the
    // dimmed photo and `other` the bright one. If neither matches, the search goes on to the
    // variants below.
    if (shown == own->second.image) return own->second.tookDimmed ? "its own photo, dimmed" : "its own photo, bright";
    if (shown == own->second.other) return own->second.tookDimmed ? "its own photo, bright" : "its own photo, dimmed";
  }
  if (const auto variants = cover.copyWindows().variants().find(id); variants != cover.copyWindows().variants().end()) {
    if (shown == variants->second.bright) return "its own photo, bright";
    if (shown == variants->second.dim) return "its own photo, dimmed";
  }
  return "the main picture, relaid or cut";
}

}  // namespace

// `cover` is kept as a function and called on every run, so the command asks for the controller
// when it is needed and not when it is registered.
void addCopiesCommands(Console& console, Console::Output output, std::function<DodiRerCoverController&()> cover) {
  console.addCommand("copies", "copies", "list the copies of the cover on other displays",
                     [output, cover](const std::vector<std::string>&, Console::Done done) {
                       const DodiRerCoverController& controller = cover();
                       if (controller.copyWindows().windows().empty()) output("no copies");
                       for (const auto& [id, mirror] : controller.copyWindows().windows()) {
                         if (!mirror.panel) continue;
                         // Printed as the panel reports it, without the conversion to global
                         // points that `controls` makes, so the two outputs are not directly
                         // comparable.
                         const platform::Rect frame = mirror.panel->frame();
                         // A copy without a view yields an empty image, which pictureName reports
                         // as "nothing".
                         const auto shown = mirror.view ? mirror.view->layer().contents : platform::ImageRef{};
                         output(fmt::format("copy on display {}: ({:.1f}, {:.1f}, {:.1f}, {:.1f}), {}, alpha {:.0f}, "
                                            "shows {}{}",
                                            id, frame.minX(), frame.minY(), frame.width(), frame.height(),
                                            mirror.panel->isVisible() ? "shown" : "hidden", mirror.panel->alphaValue(),
                                            pictureName(controller, id, shown),
                                            controller.copyWindows().glyphSpans().contains(id)
                                                ? ", glyphs on its own row"
                                                : ""));
                       }
                       done();
                     });
}
