// After the displays wake, the cover forgets bar pictures that no longer have their bar's
// remembered colour, and only then rebuilds its copies.

#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Controller = DodiRerCoverController;
using managertest::ManagerWorldTest;
using platform::Rect;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

constexpr const char* kColoursKey = "Tarnfold.flatBarColourByScreen";

class CoverWakeTest : public ManagerWorldTest {
 protected:
  void SetUp() override {
    ManagerWorldTest::SetUp();
    screen_ = platform::Screens::all().front();
    ASSERT_TRUE(screen_.number);
    id_ = *screen_.number;
  }

  void remember(Value colour) { defaults().set(kColoursKey, ValueDictionary{{screen_.name, std::move(colour)}}); }
  static ValueArray rgb(int r, int g, int b) { return ValueArray{Value(r), Value(g), Value(b)}; }

  platform::ImageRef flat(int r, int g, int b) {
    return DodiRerBarMeasure::flatBarPhoto({r, g, b}, screen_.frame, Rect::make(600, 0, 300, 33))->image;
  }
  Controller::BarPhoto photo(int r, int g, int b) {
    return *DodiRerBarMeasure::flatBarPhoto({r, g, b}, screen_.frame, Rect::make(600, 0, 300, 33));
  }

  // A copy on display 5 that syncMirrors puts away when it runs with no cover up.
  DodiRerCoverPanel& addCopy(Controller& cover) {
    auto copy = std::make_unique<DodiRerCoverPanel>(Rect::make(0, 0, 10, 10), platform::WindowStyle::nonactivatingPanel);
    copy->orderFrontRegardless();
    auto& made = *copy;
    cover.copyWindows().adoptWindowForTesting(5, cover::Mirror{std::move(copy)});
    return made;
  }

  platform::Screen screen_;
  Controller::DisplayID id_ = 0;
};

TEST_F(CoverWakeTest, TheRememberedColourIsExactlyThreeIntegers) {
  struct Case {
    const char* why;
    std::optional<Value> stored;
    std::optional<std::vector<int>> expected;
  };
  const Case cases[] = {
      {"three integers", Value(rgb(28, 28, 30)), std::vector<int>{28, 28, 30}},
      {"whole reals count as integers", Value(ValueArray{Value(28.0), Value(28), Value(30)}), std::vector<int>{28, 28, 30}},
      {"two components", Value(ValueArray{Value(28), Value(28)}), std::nullopt},
      {"four components", Value(ValueArray{Value(28), Value(28), Value(30), Value(1)}), std::nullopt},
      {"a fraction", Value(ValueArray{Value(28.5), Value(28), Value(30)}), std::nullopt},
      {"a text", Value(ValueArray{Value("28"), Value(28), Value(30)}), std::nullopt},
      {"beyond an int", Value(ValueArray{Value(std::int64_t{1} << 40), Value(28), Value(30)}), std::nullopt},
      {"not a list", Value("28,28,30"), std::nullopt},
      {"nothing under this screen's name", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.stored) {
      remember(*c.stored);
    } else {
      defaults().set(kColoursKey, ValueDictionary{{"Another Display", Value(rgb(28, 28, 30))}});
    }
    EXPECT_EQ(BarColourMemory::rememberedFlatColour(screen_), c.expected);
  }
  defaults().set(kColoursKey, Value("not a dictionary"));
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(screen_), std::nullopt);
}

TEST_F(CoverWakeTest, AColourTwelveAwayIsTheSameBarAndThirteenIsAnother) {
  remember(rgb(28, 28, 30));
  struct Case {
    int red;
    bool forgotten;
  };
  for (const Case c : {Case{40, false}, Case{16, false}, Case{41, true}, Case{15, true}}) {
    SCOPED_TRACE(c.red);
    Controller cover;
    DodiRerCoverPanel& copy = addCopy(cover);
    const cover::BarKey key{id_, id_};
    const cover::BarKey otherBar{id_ + 1, id_};
    cover.lastBarPhotosForTesting()[key] = photo(c.red, 28, 30);
    cover.lastBarPhotosForTesting()[otherBar] = photo(200, 200, 200);  // no colour is remembered for its bar
    cover.greyPhotoKeysForTesting() = {key, otherBar};
    const int before = logged("WAKE displays awake");

    cover.screensWoke();
    EXPECT_EQ(logged("WAKE displays awake"), before + 1);
    EXPECT_EQ(cover.lastBarPhotos().contains(key), !c.forgotten);
    EXPECT_EQ(cover.greyPhotoKeys().contains(key), !c.forgotten);
    EXPECT_TRUE(cover.lastBarPhotos().contains(otherBar));
    EXPECT_TRUE(cover.greyPhotoKeys().contains(otherBar));
    const std::string note = "photo of " + std::to_string(id_) + " under " + std::to_string(id_) + " [" +
                             std::to_string(c.red) + ", 28, 30]";
    EXPECT_EQ(logged("WAKE displays awake - forgot " + note), c.forgotten ? 1 : 0);
    EXPECT_EQ(copy.isVisible(), !c.forgotten) << "the copies are rebuilt only after forgetting";
  }
}

TEST_F(CoverWakeTest, ACopysOwnPictureIsReadFromItsLeftStrip) {
  remember(rgb(28, 28, 30));
  Controller cover;
  addCopy(cover);
  // Only columns 1 to 5 are read: the rest of the picture may be anything.
  auto own = platform::Image::make(16, 60, 1, platform::ColorSpace::displayP3);  // recoloured in Display P3
  own->fill(platform::Pixel{200, 200, 200, 255});
  own->fill(platform::PixelRect{1, 0, 5, 60}, platform::Pixel{30, 28, 60, 255});
  cover.copyPhotos().picturesForTesting()[id_].image = own;
  cover.lastBarPhotosForTesting()[{id_, id_}] = photo(28, 28, 30);

  cover.screensWoke();
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(id_));
  EXPECT_TRUE(cover.lastBarPhotos().contains({id_, id_}));
  EXPECT_EQ(logged("WAKE displays awake - forgot copy of " + std::to_string(id_) + " [60, 28, 30]"), 1);

  // Two notes are joined in one line.
  cover.copyPhotos().picturesForTesting()[id_].image = own;
  cover.lastBarPhotosForTesting()[{id_, id_}] = photo(28, 60, 30);
  cover.screensWoke();
  EXPECT_EQ(logged("forgot copy of " + std::to_string(id_) + " [60, 28, 30], photo of " + std::to_string(id_) +
                   " under " + std::to_string(id_) + " [28, 60, 30]"),
            1);
}

TEST_F(CoverWakeTest, NothingToForgetLeavesEveryPictureAndTheCopies) {
  Controller cover;
  DodiRerCoverPanel& copy = addCopy(cover);
  auto narrow = platform::Image::make(3, 60);
  narrow->fill(platform::Pixel{255, 255, 255, 255});
  cover.copyPhotos().picturesForTesting()[id_].image = narrow;  // too narrow to measure
  cover.lastBarPhotosForTesting()[{id_, id_}] = photo(28, 28, 30);

  // No colour remembered at all, then one that matches.
  cover.screensWoke();
  remember(rgb(28, 28, 30));
  cover.screensWoke();
  EXPECT_EQ(logged("WAKE displays awake - no photo in another colour than its bar's own"), 2);
  EXPECT_EQ(logged("forgot"), 0);
  EXPECT_TRUE(cover.copyPhotos().pictures().contains(id_));
  EXPECT_TRUE(cover.lastBarPhotos().contains({id_, id_}));
  EXPECT_TRUE(copy.isVisible());
}

}  // namespace
