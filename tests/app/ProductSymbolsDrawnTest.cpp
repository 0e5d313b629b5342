// Every symbol name the program can ask for draws a picture of its own: some ink, and not the
// same pixels as another name's (an empty box for a character the font lacks, a fallback, or
// two symbols that were meant to differ and came out alike).

#include "app/AppSettings.h"
#include "app/RowProviders.h"
#include "launchers/FolderAppearance.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "platform/SymbolCatalogue.h"
#include "platform/SymbolShapes.h"
#include "search/SystemSettingsPanes.h"
#include "settings/HelpContent.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace RowProviders;

// Names the program passes as literals: the mail reader's and rows' buttons, the menu-bar rows'
// catalogue, the usage cards, quick search's sources, the settings' own glyphs.
const char* const kLiteralNames[] = {
    // mail reader, message rows, account rows
    "arrowshape.turn.up.left", "arrowshape.turn.up.left.2", "arrowshape.turn.up.right", "archivebox", "envelope.badge",
    "envelope.open", "exclamationmark.octagon", "trash", "paperclip", "person.crop.circle.fill",
    "exclamationmark.arrow.circlepath", "person.crop.circle.badge.plus", "rectangle.portrait.and.arrow.right",
    "square.and.pencil", "square.and.arrow.down", "safari", "doc.richtext", "doc.zipper", "film", "photo", "eye.slash",
    // menu-bar rows for system items
    "externaldrive.badge.timemachine", "wifi", "dodirer.rectangle", "airplayvideo", "display", "speaker.wave.2",
    "battery.100", "printer", "note.text", "macwindow.on.rectangle", "magnifyingglass", "mic", "keyboard", "moon",
    "network", "person.crop.circle", "scroll", "accessibility", "music.note", "clock", "play.circle",
    // usage cards and history
    "clock.arrow.circlepath", "dollarsign.circle", "chart.bar.fill", "creditcard", "gauge.with.dots.needle.50percent",
    "arrow.clockwise", "info.circle", "macwindow", "gauge.medium",
    // quick search and clipboard rows
    "text.quote", "doc.text", "doc.text.fill", "doc.fill", "link", "photo.fill", "xmark.circle.fill", "pin.fill",
    "bookmark.fill",
    // settings
    "character.cursor.ibeam", "link.badge.plus", "briefcase", "gearshape", "gearshape.fill", "wand.and.stars",
    "chevron.left", "chevron.backward", "chevron.left.2", "chevron.up.chevron.down", "plus.circle",
};

// Names the system itself draws alike: one symbol under two names.
const std::set<std::set<std::string>> kSameSymbol = {
    {"chevron.left", "chevron.backward"},
    {"battery.100", "battery.100percent"},
};

void addRows(std::set<std::string>& names, const std::vector<RowsPanelRow>& rows) {
  for (const RowsPanelRow& row : rows) {
    if (row.iconKey) names.insert(*row.iconKey);
  }
}

std::set<std::string> productSymbolNames() {
  std::set<std::string> names(std::begin(kLiteralNames), std::end(kLiteralNames));
  for (const auto& [feature, options] : AppSettings::featureIconOptions()) {
    for (const std::string& name : options) {
      if (name != "mail.default") names.insert(name);  // the mail feature's own drawing
    }
  }
  for (const std::string& name : folderGlyphChoices()) names.insert(name);
  for (const SystemSettingsPane& pane : systemSettingsPanes()) names.insert(pane.symbol);
  for (const bool mac27 : {false, true}) {
    for (const HelpTopic& topic : HelpCatalog::topics(mac27)) names.insert(topic.symbol);
  }
  for (const char* label : {"Folders", "Apps", "Mail", "Clipboard", "Notes", "Usage", "the \u2039 control", "the hub", "Other"}) {
    names.insert(ApplePileBar::ownIconLook(label).symbol);
  }
  const GmailCommandAccount work{"work", "Work", {"Receipts"}, 3};
  const std::vector<GmailCommandAccount> two{work, GmailCommandAccount{"home", "Home", {}, 0}};
  addRows(names, hubPanelRows({}, true));
  for (const bool mac27 : {false, true}) addRows(names, chevronPanelRows(true, {{"k", "Item", true}}, mac27, mac27));
  addRows(names, chevronAddToListChildRows({}));
  addRows(names, gmailCommandRows(GmailCommandState::signedIn, "status", "2 accounts", two, two, true, "1 waiting", 1, 1, two));
  addRows(names, gmailMarkAllReadChildRows(two));
  addRows(names, clipboardCommandRows());
  addRows(names, notesCommandRows());
  addRows(names, usageCommandRows());
  addRows(names, appsCommandRows());
  addRows(names, foldersCommandRows());
  return names;
}

// The symbol's coverage: one value per pixel, the ink's alpha.
std::vector<std::uint8_t> coverage(const platform::Image& image) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(image.width() * image.height()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) out.push_back(image.pixel(x, y).a);
  }
  return out;
}

TEST(ProductSymbolsDrawnTest, EveryNameTheProgramAsksForDrawsASymbolOfItsOwn) {
  const std::set<std::string> names = productSymbolNames();
  ASSERT_GT(names.size(), 120u) << "the collection lost a source";
  // The smallest ink a symbol at this size has: a few strokes' worth of solid pixels (a bare
  // chevron has about 38).
  constexpr int kLeastInkPixels = 30;
  std::map<std::vector<std::uint8_t>, std::string> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto icon = platform::SymbolCatalogue::symbol(name, 16, platform::FontWeight::regular, 2);
    ASSERT_TRUE(icon && icon->image) << name << " is not in the catalogue";
    const std::vector<std::uint8_t> ink = coverage(*icon->image);
    const auto solid = std::count_if(ink.begin(), ink.end(), [](std::uint8_t a) { return a >= 128; });
    EXPECT_GE(solid, kLeastInkPixels) << name << " draws almost nothing";
    const auto [found, isNew] = seen.emplace(ink, name);
    if (!isNew) {
      EXPECT_TRUE(kSameSymbol.contains({found->second, name})) << name << " draws the same pixels as " << found->second;
    }
  }
}

// The drawings the names were mended to: told apart where they used to be alike or blank.
TEST(ProductSymbolsDrawnTest, SymbolsThatWereAlikeOrMissingNowDiffer) {
  const auto pixels = [](const std::string& name) {
    const auto icon = platform::SymbolCatalogue::symbol(name, 16, platform::FontWeight::regular, 2);
    return icon && icon->image ? coverage(*icon->image) : std::vector<std::uint8_t>{};
  };
  const std::pair<const char*, const char*> apart[] = {
      {"doc.plaintext", "doc.text"}, {"eye.slash", "eye"},           {"envelope.open", "envelope"},
      {"briefcase", "briefcase.fill"}, {"arrowshape.turn.up.left.2", "arrowshape.turn.up.left"},
      {"bell.badge", "bell"},        {"photo", "photo.fill"},        {"person.crop.circle.fill", "person.crop.circle"}, {"terminal.fill", "play.fill"},
  };
  for (const auto& [one, other] : apart) {
    EXPECT_FALSE(pixels(one).empty()) << one;
    EXPECT_NE(pixels(one), pixels(other)) << one << " and " << other;
  }
}

// The reader's toolbar shows its actions at button size, where a font's stand-in character (a
// hatched square for the picture, a ring for the browser) reads as nothing: each name is a
// drawing of its own, and the catalogue hands out that drawing.
TEST(ProductSymbolsDrawnTest, TheReadersToolbarActionsAreDrawings) {
  const char* const toolbar[] = {"arrowshape.turn.up.left", "arrowshape.turn.up.left.2", "arrowshape.turn.up.right",
                                 "archivebox", "envelope.badge", "exclamationmark.octagon", "photo",
                                 "square.and.arrow.down", "safari"};
  for (const char* name : toolbar) {
    SCOPED_TRACE(name);
    const auto drawing = platform::SymbolShapes::drawings().find(name);
    ASSERT_NE(drawing, platform::SymbolShapes::drawings().end()) << name << " has no drawing";
    const auto icon = platform::SymbolCatalogue::symbol(name, 16, platform::FontWeight::regular, 2);
    ASSERT_TRUE(icon && icon->image);
    // The same drawing made by hand at the catalogue's size and line.
    const double side = std::ceil(16 * 1.15);
    const int pixels = static_cast<int>(std::ceil(side * 2));
    auto expected = platform::Image::make(pixels, pixels, 2);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(expected->mutableData(), CAIRO_FORMAT_ARGB32, pixels,
                                                                   pixels, static_cast<int>(expected->bytesPerRow()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, side * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_translate(cr, side * 0.04, side * 0.04);
    drawing->second(cr, side * 0.92, side * 0.08);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    EXPECT_EQ(coverage(*icon->image), coverage(*expected)) << name << " is drawn from something else";
  }
}

}  // namespace
