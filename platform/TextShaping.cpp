#include "platform/TextShaping.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fontconfig/fontconfig.h>
#include <map>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unicode/utf8.h>
#include <utility>

namespace platform {
namespace {

// The fonts text may use, first to last; Pango takes each character from the first that has
// it. Colour emoji are asked for by Pango itself under the "emoji" family (aliased below).
constexpr const char* kFallbackFamilies = "Inter,DejaVu Sans,Symbola,Droid Sans Fallback";
// Fixed-pitch text: the same list behind a monospaced family.
constexpr const char* kMonospaceFamilies = "DejaVu Sans Mono,DejaVu Sans,Symbola,Droid Sans Fallback";

// The program's own font configuration: the installed fonts, but only the families above, the
// emoji font and Noto's sans faces for the world's scripts accepted (by file, as the packages
// name them), so nothing else installed can change a shape or a width. The Noto faces rank
// after the families named above, so they draw only the characters those lack: Devanagari,
// Tamil, Thai, Hangul, Ethiopic, Khmer, Myanmar and the rest. The
// system's caches are read, so it costs a millisecond or so. Pango asks for "emoji" for
// emoji runs, and the colour emoji font has bitmaps of one size that must be scaled to the
// text; without these rules it would fall back to a monochrome font or draw 109 px emoji.
constexpr const char* kFontConfiguration = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont>
    <acceptfont>
      <glob>/usr/share/fonts/*/Inter-*</glob>
      <glob>/usr/share/fonts/*/DejaVuSans*</glob>
      <glob>/usr/share/fonts/*/Symbola*</glob>
      <glob>/usr/share/fonts/*/DroidSansFallback*</glob>
      <glob>/usr/share/fonts/*/NotoColorEmoji*</glob>
      <glob>/usr/share/fonts/*/NotoSans*</glob>
    </acceptfont>
    <rejectfont><glob>*.*</glob></rejectfont>
  </selectfont>
  <alias binding="same">
    <family>emoji</family>
    <prefer><family>Noto Color Emoji</family></prefer>
  </alias>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name><double>0</double>
          <double>0</double><name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
    <edit name="size" mode="assign">
      <divide><name>size</name><name>pixelsizefixupfactor</name></divide>
    </edit>
  </match>
</fontconfig>
)";

// Built once for the shared font map; none when it cannot be read or finds no
// font, and then the system's configuration chooses (with the same family list first).
FcConfig* programFontConfiguration() {
  static FcConfig* const config = [] {
    FcConfig* made = FcConfigCreate();
    if (!made) return static_cast<FcConfig*>(nullptr);
    const auto* text = reinterpret_cast<const FcChar8*>(kFontConfiguration);
    const auto hasFonts = [made] {
      const FcFontSet* fonts = FcConfigGetFonts(made, FcSetSystem);
      return fonts && fonts->nfont > 0;
    };
    if (!FcConfigParseAndLoadFromMemory(made, text, FcTrue) || !FcConfigBuildFonts(made) || !hasFonts()) {
      FcConfigDestroy(made);
      return static_cast<FcConfig*>(nullptr);
    }
    return made;
  }();
  return config;
}

double sanitizedSize(const Font& font) { return std::isfinite(font.size) && font.size > 0 ? font.size : 13; }
double sanitizedKern(const Font& font) { return std::isfinite(font.kern) ? font.kern : 0; }

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold: return PANGO_WEIGHT_BOLD;
  }
  return PANGO_WEIGHT_NORMAL;
}

// A recursive lock in which the main thread goes first. A frame draws its texts one by one,
// taking the lock for each, while a worker laying a long page out takes it once a stretch: so
// a worker waits while the main thread waits for the lock, and for a moment after each time the
// main thread leaves it, until its frame is drawn.
class MainFirstMutex {
 public:
  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    const bool main = RunLoop::main().isMainThread();
    std::unique_lock held(mutex_);
    if (owner_ == self) {
      ++depth_;
      return;
    }
    if (main) {
      ++mainWaiting_;
      turn_.wait(held, [&] { return depth_ == 0; });
      --mainWaiting_;
    } else {
      for (;;) {
        if (depth_ == 0 && mainWaiting_ == 0) {
          const auto resume = mainLeftAt_ + kMainGrace;
          if (std::chrono::steady_clock::now() >= resume) break;
          turn_.wait_until(held, resume);
          continue;
        }
        turn_.wait(held);
      }
    }
    owner_ = self;
    depth_ = 1;
    ownerIsMain_ = main;
  }
  void unlock() {
    std::unique_lock held(mutex_);
    if (--depth_ > 0) return;
    owner_ = {};
    if (ownerIsMain_) mainLeftAt_ = std::chrono::steady_clock::now();
    held.unlock();
    turn_.notify_all();
  }

 private:
  // Longer than the gap between two texts of one frame.
  static constexpr std::chrono::milliseconds kMainGrace{2};

  std::mutex mutex_;
  std::condition_variable turn_;
  std::thread::id owner_;
  int depth_ = 0;
  bool ownerIsMain_ = false;
  int mainWaiting_ = 0;
  std::chrono::steady_clock::time_point mainLeftAt_;
};

// Every lock of the shared font map goes through this one mutex. Never destroyed, like the
// map, so a thread still shaping while the process exits finds both alive.
MainFirstMutex& shapingMutex() {
  static auto* const mutex = new MainFirstMutex;
  return *mutex;
}

// One for the whole process, so a font loaded and shaped once (by the warm-up on a worker, say)
// is ready on every thread: a font map on the program's configuration, a context with unhinted
// metrics (widths scale linearly and do not depend on the machine or the canvas scale), and a
// description per font. Pango's maps, contexts and fonts are not thread-safe: used only under
// `shapingMutex`.
class SharedShaper {
 public:
  static SharedShaper& locked() {
    static auto* const shaper = new SharedShaper;
    return *shaper;
  }

  SharedShaper(const SharedShaper&) = delete;
  SharedShaper& operator=(const SharedShaper&) = delete;

  PangoContext* context() const { return context_; }

  const PangoFontDescription* description(const Font& font) {
    const DescriptionKey key{sanitizedSize(font), font.weight, font.italic, font.monospace};
    if (const auto found = descriptions_.find(key); found != descriptions_.end()) return found->second;
    PangoFontDescription* made = pango_font_description_new();
    pango_font_description_set_family_static(made, font.monospace ? kMonospaceFamilies : kFallbackFamilies);
    pango_font_description_set_absolute_size(made, std::get<double>(key) * PANGO_SCALE);
    pango_font_description_set_weight(made, pangoWeight(font.weight));
    pango_font_description_set_style(made, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    descriptions_.emplace(key, made);
    return made;
  }

  TextMetrics metrics(const Font& font) {
    const DescriptionKey key{sanitizedSize(font), font.weight, font.italic, font.monospace};
    if (const auto found = metrics_.find(key); found != metrics_.end()) return found->second;
    TextMetrics measured;
    if (PangoFont* loaded = pango_context_load_font(context_, description(font))) {
      PangoFontMetrics* fontMetrics = pango_font_get_metrics(loaded, nullptr);
      measured.ascent = static_cast<double>(pango_font_metrics_get_ascent(fontMetrics)) / PANGO_SCALE;
      measured.descent = static_cast<double>(pango_font_metrics_get_descent(fontMetrics)) / PANGO_SCALE;
      pango_font_metrics_unref(fontMetrics);
      g_object_unref(loaded);
    }
    metrics_.emplace(key, measured);
    return measured;
  }

 private:
  using DescriptionKey = std::tuple<double, FontWeight, bool, bool>;

  SharedShaper() : fontMap_(pango_cairo_font_map_new()) {
    if (FcConfig* config = programFontConfiguration()) {
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    }
    context_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 72);
    pango_context_set_round_glyph_positions(context_, FALSE);
    // A fixed language, so the choice among fonts never follows the environment's locale.
    pango_context_set_language(context_, pango_language_from_string("en"));
  }

  PangoFontMap* fontMap_;
  PangoContext* context_ = nullptr;
  std::map<DescriptionKey, PangoFontDescription*> descriptions_;
  std::map<DescriptionKey, TextMetrics> metrics_;
};

enum class Hyphens { none, atBreaks };

TextShaping::Layout makeLayout(std::string_view valid, const Font& font, Hyphens hyphens) {
  const TextShaping::Guard guard;
  SharedShaper& shaper = SharedShaper::locked();
  TextShaping::Layout layout(pango_layout_new(shaper.context()));
  pango_layout_set_font_description(layout.get(), shaper.description(font));
  const double kern = sanitizedKern(font);
  if (kern != 0 || hyphens == Hyphens::none) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (kern != 0) {
      pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(std::lround(kern * PANGO_SCALE))));
    }
    if (hyphens == Hyphens::none) pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(std::min<std::size_t>(valid.size(), INT32_MAX)));
  return layout;
}

}  // namespace

TextShaping::Guard::Guard() { shapingMutex().lock(); }

TextShaping::Guard::~Guard() { shapingMutex().unlock(); }

void TextShaping::LayoutRelease::operator()(PangoLayout* layout) const {
  if (!layout) return;
  // The layout's last reference may be the last one on its fonts, which the map then drops.
  const Guard guard;
  g_object_unref(layout);
}

std::string TextShaping::validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || c == 0) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    out.append(text.data() + start, static_cast<std::size_t>(i - start));
  }
  return out;
}

TextShaping::Layout TextShaping::makeLine(std::string_view valid, const Font& font) {
  const Guard guard;
  Layout layout = makeLayout(valid, font, Hyphens::atBreaks);
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  return layout;
}

TextShaping::Layout TextShaping::makeWrapped(std::string_view valid, const Font& font, double maxWidth) {
  // Lines are handed out as text and drawn as they are: a hyphen Pango would add at a break
  // inside a word would take room and then not be drawn.
  const Guard guard;
  Layout layout = makeLayout(valid, font, Hyphens::none);
  const double limit = std::isfinite(maxWidth) && maxWidth > 0 ? std::min(maxWidth, 1e6) : 1;
  pango_layout_set_width(layout.get(), static_cast<int>(std::floor(limit * PANGO_SCALE)));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  return layout;
}

TextShaping::Layout TextShaping::makeParagraph(std::string_view valid, const std::vector<StyledRange>& ranges,
                                              double maxWidth) {
  const Guard guard;
  SharedShaper& shaper = SharedShaper::locked();
  Layout layout(pango_layout_new(shaper.context()));
  pango_layout_set_font_description(layout.get(), shaper.description(ranges.empty() ? Font{} : ranges.front().font));
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  const auto clamp = [&valid](std::size_t offset) { return static_cast<guint>(std::min({offset, valid.size(), std::size_t{INT32_MAX}})); };
  for (const StyledRange& range : ranges) {
    if (range.end <= range.begin) continue;
    const auto place = [&](PangoAttribute* attribute) {
      attribute->start_index = clamp(range.begin);
      attribute->end_index = clamp(range.end);
      pango_attr_list_insert(attributes, attribute);
    };
    place(pango_attr_font_desc_new(shaper.description(range.font)));
    if (const double kern = sanitizedKern(range.font); kern != 0) {
      place(pango_attr_letter_spacing_new(static_cast<int>(std::lround(kern * PANGO_SCALE))));
    }
    if (range.object) {
      const auto units = [](double points) {
        return static_cast<int>(std::lround(std::clamp(std::isfinite(points) ? points : 0.0, 0.0, 1e6) * PANGO_SCALE));
      };
      const PangoRectangle box{0, -units(range.object->height), units(range.object->width), units(range.object->height)};
      place(pango_attr_shape_new(&box, &box));
    }
  }
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(std::min<std::size_t>(valid.size(), INT32_MAX)));
  if (std::isfinite(maxWidth) && maxWidth > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(std::floor(std::min(maxWidth, 1e6) * PANGO_SCALE)));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  return layout;
}

double TextShaping::width(PangoLayout* layout) {
  const Guard guard;
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

TextMetrics TextShaping::fontMetrics(const Font& font) {
  const Guard guard;
  return SharedShaper::locked().metrics(font);
}

void TextShaping::warmUp(const std::vector<Font>& fonts, std::string_view sample) {
  const std::string valid = validUtf8(sample);
  for (const Font& font : fonts) {
    const Guard guard;
    (void)fontMetrics(font);
    const Layout layout = makeLine(valid, font);
    (void)width(layout.get());
  }
}

int TextShaping::missingGlyphCount(std::string_view text, const Font& font) {
  const Guard guard;
  const Layout layout = makeLine(validUtf8(text), font);
  return pango_layout_get_unknown_glyphs_count(layout.get());
}

std::string TextShaping::familyAt(std::string_view text, const Font& font, std::size_t index) {
  const std::string valid = validUtf8(text);
  const Guard guard;
  const Layout layout = makeLine(valid, font);
  PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
  std::string family;
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    const auto start = static_cast<std::size_t>(run->item->offset);
    if (index < start || index >= start + static_cast<std::size_t>(run->item->length)) continue;
    PangoFontDescription* described = pango_font_describe(run->item->analysis.font);
    if (const char* name = pango_font_description_get_family(described)) family = name;
    pango_font_description_free(described);
    break;
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return family;
}

}  // namespace platform

