#pragma once

#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The packed cover's picture and every variant the cover and its copies pick from: dimmed, on
// a darkened bar, over the revealed desktop, and continued below the band on taller bars. Made
// and owned by the cover, which passes in what the bar's brightness says; main thread only.
class PackedPictures {
 public:
  // The pictures themselves. A variant stays absent until it is made; the `shown…` ones are
  // the taller pictures painted below the band, over `shownColumns` down to `shownRows`.
  struct Set {
    platform::ImageRef bright, dim;
    platform::ImageRef background, dimBackground;
    platform::ImageRef revealed, dimRevealed;
    platform::ImageRef shownBright, shownDim, shownRevealed, shownDimRevealed;
    std::vector<DodiRerTightPlan::Columns> shownColumns;
    int shownRows = 0;
  };

  struct Needs {
    // Whether the bar on a screen is drawn dimmed, wants the revealed desktop's picture, and
    // whether its dimmed picture goes on a darkened bar.
    std::function<bool(const platform::Screen&)> barIsDimmed;
    std::function<bool(const platform::Screen&)> revealPictureWanted;
    std::function<bool(const std::optional<platform::Screen>&)> darkensWhenDimmed;
  };

  explicit PackedPictures(Needs needs);
  PackedPictures(const PackedPictures&) = delete;
  PackedPictures& operator=(const PackedPictures&) = delete;

  // Takes a new packed picture cut from a photograph (`cropPx` of `composed`, over
  // `background`) and makes its variants; every variant of the older picture goes first.
  // `changesAtShot` is the bar's change count when the photograph was taken. Pictures the same
  // to the byte as the last ones taken, with the same geometry, keep the variants made from
  // them: a repaint of an unchanged bar makes none again.
  void take(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
            const platform::ImageRef& background, const platform::Rect& cropPx, const platform::ImageRef& glyphs,
            const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Rect& region, double scale,
            double barHeightPt, const platform::Screen& screen, int changesAtShot);
  // Takes `bright` over `background` as the packed picture and makes every variant from it;
  // `below` is the photo for the taller picture when the cover paints below its band.
  void rebaseCoverPicture(const platform::ImageRef& bright, const platform::ImageRef& background,
                          const platform::ImageRef& below, const std::optional<platform::Screen>& screen);
  // The dimmed picture made again for a bar the system's grey darkens, from `photo` under it.
  void dimOnDarkenedBar(const platform::ImageRef& bright, const platform::ImageRef& photo);

  // The packed picture for a screen: the variant for a dimmed bar or a revealed desktop when
  // there is one, else the shown or the given bright picture.
  [[nodiscard]] platform::ImageRef barPicture(const platform::ImageRef& bright, const platform::Screen& on) const;

  [[nodiscard]] const platform::ImageRef& bright() const { return set_.bright; }
  [[nodiscard]] const platform::ImageRef& dim() const { return set_.dim; }
  [[nodiscard]] const platform::ImageRef& background() const { return set_.background; }
  [[nodiscard]] const platform::ImageRef& dimBackground() const { return set_.dimBackground; }
  [[nodiscard]] const platform::ImageRef& revealed() const { return set_.revealed; }
  [[nodiscard]] const platform::ImageRef& dimRevealed() const { return set_.dimRevealed; }
  [[nodiscard]] const platform::ImageRef& shownBright() const { return set_.shownBright; }
  [[nodiscard]] const platform::ImageRef& shownDim() const { return set_.shownDim; }
  [[nodiscard]] const platform::ImageRef& shownRevealed() const { return set_.shownRevealed; }
  [[nodiscard]] const platform::ImageRef& shownDimRevealed() const { return set_.shownDimRevealed; }
  [[nodiscard]] const std::vector<DodiRerTightPlan::Columns>& shownColumns() const { return set_.shownColumns; }
  [[nodiscard]] const int& shownRows() const { return set_.shownRows; }
  // The bar's change count when the bright picture's photograph was taken.
  [[nodiscard]] int brightChanges() const { return brightChanges_; }

  // A seam for tests that start from pictures the cover left.
  [[nodiscard]] Set& picturesForTesting() {
    taken_.reset();
    return set_;
  }

 private:
  // What the variants in the set were made from by `take`.
  struct Taken {
    platform::ImageRef cutOut, composed, background, glyphs;
    platform::Rect cropPx, region;
    double scale = 0;
    double barHeightPt = 0;
    bool darkBar = false;
    std::vector<DodiRerTightPlan::Placement> drawn;
    std::string belowBandNote;  // the diagnostics line the variants below the band gave
    bool sameAs(const Taken& other) const;
  };
  void makeVariants(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
                    const platform::ImageRef& background, const platform::Rect& cropPx,
                    const platform::ImageRef& glyphs, const std::vector<DodiRerTightPlan::Placement>& drawn,
                    const platform::Rect& region, double scale, double barHeightPt, bool darkBar);

  Needs needs_;
  Set set_;
  int brightChanges_ = 0;
  std::optional<Taken> taken_;  // none once the set was changed another way
  std::string belowBandNote_;    // set by `makeVariants`
};
