// After the displays wake: bar pictures taken before the sleep may show a bar that has since
// changed colour, so those that no longer match the colour remembered for their bar go.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/cover/BarLookup.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

// A channel may stray this far from the remembered colour and still be the same bar.
constexpr int kSameColourSlack = 12;

// "[28, 28, 30]"
std::string rgbText(const DodiRerBarMeasure::RGB& rgb) { return fmt::format("[{}]", fmt::join(rgb, ", ")); }

// Whether the picture's colour strays from the remembered one; none when it cannot be read.
bool strays(const std::optional<DodiRerBarMeasure::RGB>& measured, const DodiRerBarMeasure::RGB& remembered) {
  if (!measured) return false;
  const auto difference = DodiRerBarMeasure::colourDiff(*measured, remembered);
  return difference && *difference > kSameColourSlack;
}

}  // namespace

void DodiRerCoverController::screensWoke() {
  std::vector<std::string> notes;
  for (const platform::Screen& screen : platform::Screens::all()) {
    const auto id = BarLookup::displayID(screen);
    if (!id) continue;
    const auto remembered = BarColourMemory::rememberedFlatColour(screen);
    if (!remembered) continue;

    if (const auto own = copyPhotos_->pictures().find(*id);
        own != copyPhotos_->pictures().end() && own->second.image && own->second.image->width() >= 4) {
      const platform::ImageRef& image = own->second.image;
      const auto measured = DodiRerBarMeasure::midLeftRGB(image->cropped(1, 0, 5, image->height()));
      if (strays(measured, *remembered)) {
        copyPhotos_->forget(*id);
        notes.push_back(fmt::format("copy of {} {}", *id, rgbText(*measured)));
      }
    }

    for (auto photo = lastBarPhotos_.begin(); photo != lastBarPhotos_.end();) {
      if (photo->first.screen != *id) {
        ++photo;
        continue;
      }
      const auto measured = DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
      if (!strays(measured, *remembered)) {
        ++photo;
        continue;
      }
      notes.push_back(fmt::format("photo of {} under {} {}", *id, photo->first.main, rgbText(*measured)));
      greyPhotoKeys_.erase(photo->first);
      photo = lastBarPhotos_.erase(photo);
    }
  }
  if (notes.empty()) {
    DodiRerDiag::line("WAKE displays awake - no photo in another colour than its bar's own");
    return;
  }
  DodiRerDiag::line(fmt::format("WAKE displays awake - forgot {}", fmt::join(notes, ", ")));
  syncMirrors();
}
