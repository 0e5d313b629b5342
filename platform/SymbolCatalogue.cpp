#include "platform/SymbolCatalogue.h"

#include "platform/ImageDrawing.h"
#include "platform/SymbolShapes.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

namespace platform {
namespace {

using Shape = SymbolShapes::Shape;

// The family the character symbols were picked from: it holds every one of them, whatever
// family the text of the program uses.
constexpr const char* kGlyphFamily = "DejaVu Sans";

// Symbols that are a glyph of the fixed family.
const std::map<std::string, const char*>& glyphs() {
  static const auto* table = new std::map<std::string, const char*>{
      {"chevron.left", "\u2039"},
      {"chevron.left.2", "\u00AB"},
      {"chevron.right", "\u203A"},
      {"chevron.up", "\u2303"},
      {"chevron.down", "\u2304"},
      {"checkmark", "\u2713"},
      {"xmark", "\u2715"},
      {"line.3.horizontal", "\u2630"},
      {"arrow.clockwise", "\u27F3"},
      {"arrow.left", "\u2190"},
      {"arrow.right", "\u2192"},
      {"arrow.up", "\u2191"},
      {"arrow.down", "\u2193"},
      {"command", "\u2318"},
      {"keyboard", "\u2328"},
      {"circle.fill", "\u25CF"},
      {"play.fill", "\u25B6"},
      {"plus", "+"},
      {"minus", "\u2212"},
      {"chevron.backward", "\u2039"},
      {"chevron.up.chevron.down", "\u2195"},
  };
  return *table;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  SymbolShapes::roundedRectPath(cr, x, y, w, h, r);
}

// One bold character centred in the unit square, without a ring.
void centredCharacter(cairo_t* cr, double s, const char* character, double sizeFactor) {
  cairo_select_font_face(cr, kGlyphFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, s * sizeFactor);
  cairo_text_extents_t ink{};
  cairo_text_extents(cr, character, &ink);
  cairo_move_to(cr, s * 0.5 - ink.width / 2 - ink.x_bearing, s * 0.5 - ink.height / 2 - ink.y_bearing);
  cairo_show_text(cr, character);
}

// One bold character cut out of the filled shape just drawn.
void knockedOutCharacter(cairo_t* cr, double s, const char* character, double sizeFactor) {
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  centredCharacter(cr, s, character, sizeFactor);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A ring with one bold character centred in it.
void circledCharacter(cairo_t* cr, double s, const char* character, double sizeFactor) {
  cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  centredCharacter(cr, s, character, sizeFactor);
}

// The page with a folded corner that sits on the clipboard symbols' board.
void clipboardPage(cairo_t* cr, double s) {
  cairo_move_to(cr, s * 0.34, s * 0.36);
  cairo_line_to(cr, s * 0.54, s * 0.36);
  cairo_line_to(cr, s * 0.66, s * 0.48);
  cairo_line_to(cr, s * 0.66, s * 0.8);
  cairo_line_to(cr, s * 0.34, s * 0.8);
  cairo_close_path(cr);
}

// The board and clip of the clipboard symbols; a filled board is drawn with its clip standing
// clear of it.
void clipboardBoard(cairo_t* cr, double s, bool filled) {
  roundedRect(cr, s * 0.18, s * 0.16, s * 0.64, s * 0.76, s * 0.08);
  if (!filled) {
    cairo_stroke(cr);
    cairo_rectangle(cr, s * 0.36, s * 0.08, s * 0.28, s * 0.14);
    cairo_fill(cr);
    return;
  }
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, s * 0.32, s * 0.04, s * 0.36, s * 0.22);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, s * 0.36, s * 0.08, s * 0.28, s * 0.14);
  cairo_fill(cr);
}

// Strokes what the current path outlines as a cut through whatever is drawn already.
void cutOut(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Symbols drawn as outlines in a unit square scaled to the side.
const std::map<std::string, Shape>& shapes() {
  static const auto* table = new std::map<std::string, Shape>{
      {"folder",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.08, s * 0.25);
         cairo_line_to(cr, s * 0.4, s * 0.25);
         cairo_line_to(cr, s * 0.48, s * 0.33);
         cairo_line_to(cr, s * 0.92, s * 0.33);
         cairo_line_to(cr, s * 0.92, s * 0.82);
         cairo_line_to(cr, s * 0.08, s * 0.82);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
      {"doc",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.22, s * 0.1);
         cairo_line_to(cr, s * 0.6, s * 0.1);
         cairo_line_to(cr, s * 0.78, s * 0.28);
         cairo_line_to(cr, s * 0.78, s * 0.9);
         cairo_line_to(cr, s * 0.22, s * 0.9);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
      {"magnifyingglass",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.42, s * 0.42, s * 0.27, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.62, s * 0.62);
         cairo_line_to(cr, s * 0.88, s * 0.88);
         cairo_stroke(cr);
       }},
      {"power",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.55, s * 0.33, -std::numbers::pi / 2 + 0.6, 1.5 * std::numbers::pi - 0.6);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.1);
         cairo_line_to(cr, s * 0.5, s * 0.5);
         cairo_stroke(cr);
       }},
      {"doc.on.clipboard",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.18, s * 0.16, s * 0.64, s * 0.76, s * 0.08);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.36, s * 0.08, s * 0.28, s * 0.14);
         cairo_fill(cr);
         clipboardPage(cr, s);
         cairo_stroke(cr);
       }},
      {"list.clipboard",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.18, s * 0.16, s * 0.64, s * 0.76, s * 0.08);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.36, s * 0.08, s * 0.28, s * 0.14);
         cairo_fill(cr);
         for (double y : {0.42, 0.56, 0.7}) {
           cairo_move_to(cr, s * 0.32, s * y);
           cairo_line_to(cr, s * 0.68, s * y);
         }
         cairo_stroke(cr);
       }},
      {"note.text",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.12, s * 0.12, s * 0.76, s * 0.76, s * 0.1);
         cairo_stroke(cr);
         for (double y : {0.38, 0.52, 0.66}) {
           cairo_move_to(cr, s * 0.26, s * y);
           cairo_line_to(cr, s * 0.74, s * y);
         }
         cairo_stroke(cr);
       }},
      {"trash",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.14, s * 0.24);
         cairo_line_to(cr, s * 0.86, s * 0.24);
         cairo_move_to(cr, s * 0.38, s * 0.24);
         cairo_line_to(cr, s * 0.38, s * 0.12);
         cairo_line_to(cr, s * 0.62, s * 0.12);
         cairo_line_to(cr, s * 0.62, s * 0.24);
         cairo_move_to(cr, s * 0.24, s * 0.24);
         cairo_line_to(cr, s * 0.3, s * 0.9);
         cairo_line_to(cr, s * 0.7, s * 0.9);
         cairo_line_to(cr, s * 0.76, s * 0.24);
         cairo_stroke(cr);
       }},
      {"square.grid.2x2",
       [](cairo_t* cr, double s, double) {
         for (double x : {0.12, 0.54}) {
           for (double y : {0.12, 0.54}) roundedRect(cr, s * x, s * y, s * 0.34, s * 0.34, s * 0.06);
         }
         cairo_stroke(cr);
       }},
      {"eye",
       [](cairo_t* cr, double s, double) {
         cairo_save(cr);
         cairo_translate(cr, s * 0.5, s * 0.5);
         cairo_scale(cr, 1, 0.55);
         cairo_arc(cr, 0, 0, s * 0.42, 0, 2 * std::numbers::pi);
         cairo_restore(cr);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.12, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"clock",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.24);
         cairo_line_to(cr, s * 0.5, s * 0.5);
         cairo_line_to(cr, s * 0.68, s * 0.6);
         cairo_stroke(cr);
       }},
      {"lock",
       [](cairo_t* cr, double s, double) {
         // The outline form; the solid body is the ".fill" one.
         roundedRect(cr, s * 0.2, s * 0.44, s * 0.6, s * 0.46, s * 0.08);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.4, s * 0.2, std::numbers::pi, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.66, s * 0.06, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"ellipsis",
       [](cairo_t* cr, double s, double) {
         for (double x : {0.22, 0.5, 0.78}) {
           cairo_new_sub_path(cr);
           cairo_arc(cr, s * x, s * 0.5, s * 0.08, 0, 2 * std::numbers::pi);
         }
         cairo_fill(cr);
       }},
      {"app",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.12, s * 0.12, s * 0.76, s * 0.76, s * 0.2);
         cairo_stroke(cr);
       }},
      {"wifi",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         for (double r : {0.18, 0.32, 0.46}) {
           cairo_new_sub_path(cr);
           cairo_arc(cr, s * 0.5, s * 0.78, s * r, pi * 1.25, pi * 1.75);
         }
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.78, s * 0.06, 0, 2 * pi);
         cairo_fill(cr);
       }},
      {"battery.100", [](cairo_t* cr, double s, double) { SymbolShapes::batteryFull(cr, s); }},
      {"display",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.14, s * 0.84, s * 0.56, s * 0.06);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.7);
         cairo_line_to(cr, s * 0.5, s * 0.84);
         cairo_move_to(cr, s * 0.32, s * 0.86);
         cairo_line_to(cr, s * 0.68, s * 0.86);
         cairo_stroke(cr);
       }},
      {"speaker.wave.2",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_move_to(cr, s * 0.1, s * 0.38);
         cairo_line_to(cr, s * 0.24, s * 0.38);
         cairo_line_to(cr, s * 0.44, s * 0.2);
         cairo_line_to(cr, s * 0.44, s * 0.8);
         cairo_line_to(cr, s * 0.24, s * 0.62);
         cairo_line_to(cr, s * 0.1, s * 0.62);
         cairo_close_path(cr);
         cairo_fill(cr);
         for (double r : {0.16, 0.3}) {
           cairo_new_sub_path(cr);
           cairo_arc(cr, s * 0.48, s * 0.5, s * r, -pi / 4, pi / 4);
         }
         cairo_stroke(cr);
       }},
      {"printer",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.36, s * 0.8, s * 0.36, s * 0.06);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.28, s * 0.12, s * 0.44, s * 0.24);
         cairo_rectangle(cr, s * 0.28, s * 0.6, s * 0.44, s * 0.3);
         cairo_stroke(cr);
       }},
      {"moon",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.38, pi * 0.35, pi * 1.65);
         cairo_arc_negative(cr, s * 0.66, s * 0.42, s * 0.3, pi * 1.3, pi * 0.6);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
      {"network",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_save(cr);
         cairo_translate(cr, s * 0.5, s * 0.5);
         cairo_scale(cr, 0.45, 1);
         cairo_arc(cr, 0, 0, s * 0.4, 0, 2 * pi);
         cairo_restore(cr);
         cairo_move_to(cr, s * 0.1, s * 0.5);
         cairo_line_to(cr, s * 0.9, s * 0.5);
         cairo_stroke(cr);
       }},
      {"music.note",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.6, s * 0.74);
         cairo_line_to(cr, s * 0.6, s * 0.14);
         cairo_line_to(cr, s * 0.82, s * 0.24);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.46, s * 0.74, s * 0.14, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"play.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.4, s * 0.32);
         cairo_line_to(cr, s * 0.68, s * 0.5);
         cairo_line_to(cr, s * 0.4, s * 0.68);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"mic",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         roundedRect(cr, s * 0.38, s * 0.1, s * 0.24, s * 0.46, s * 0.12);
         cairo_stroke(cr);
         cairo_arc_negative(cr, s * 0.5, s * 0.46, s * 0.22, pi, 0);
         cairo_move_to(cr, s * 0.5, s * 0.68);
         cairo_line_to(cr, s * 0.5, s * 0.88);
         cairo_stroke(cr);
       }},
      {"scroll",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.2, s * 0.12, s * 0.6, s * 0.76, s * 0.12);
         cairo_stroke(cr);
         for (double y : {0.36, 0.5, 0.64}) {
           cairo_move_to(cr, s * 0.34, s * y);
           cairo_line_to(cr, s * 0.66, s * y);
         }
         cairo_stroke(cr);
       }},
      {"accessibility",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.26, s * 0.06, 0, 2 * pi);
         cairo_fill(cr);
         cairo_move_to(cr, s * 0.28, s * 0.38);
         cairo_line_to(cr, s * 0.72, s * 0.38);
         cairo_move_to(cr, s * 0.5, s * 0.38);
         cairo_line_to(cr, s * 0.5, s * 0.56);
         cairo_line_to(cr, s * 0.38, s * 0.76);
         cairo_move_to(cr, s * 0.5, s * 0.56);
         cairo_line_to(cr, s * 0.62, s * 0.76);
         cairo_stroke(cr);
       }},
      {"airplayvideo",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.26, s * 0.68);
         cairo_line_to(cr, s * 0.1, s * 0.68);
         cairo_line_to(cr, s * 0.1, s * 0.14);
         cairo_line_to(cr, s * 0.9, s * 0.14);
         cairo_line_to(cr, s * 0.9, s * 0.68);
         cairo_line_to(cr, s * 0.74, s * 0.68);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.56);
         cairo_line_to(cr, s * 0.72, s * 0.88);
         cairo_line_to(cr, s * 0.28, s * 0.88);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"person.crop.circle",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.4, s * 0.13, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.84, s * 0.26, pi * 1.15, pi * 1.85);
         cairo_stroke(cr);
       }},
      {"macwindow.on.rectangle",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.1, s * 0.62, s * 0.5, s * 0.06);
         cairo_stroke(cr);
         roundedRect(cr, s * 0.3, s * 0.4, s * 0.62, s * 0.5, s * 0.06);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.3, s * 0.52);
         cairo_line_to(cr, s * 0.92, s * 0.52);
         cairo_stroke(cr);
       }},
      {"externaldrive.badge.timemachine",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         roundedRect(cr, s * 0.08, s * 0.4, s * 0.6, s * 0.34, s * 0.08);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.72, s * 0.34, s * 0.2, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.72, s * 0.22);
         cairo_line_to(cr, s * 0.72, s * 0.34);
         cairo_line_to(cr, s * 0.8, s * 0.4);
         cairo_stroke(cr);
       }},
      {"dodirer.rectangle",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.2, s * 0.84, s * 0.6, s * 0.08);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.08, s * 0.2, s * 0.84, s * 0.14);
         cairo_fill(cr);
       }},
      {"arrow.left.to.line",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.16, s * 0.16);
         cairo_line_to(cr, s * 0.16, s * 0.84);
         cairo_move_to(cr, s * 0.86, s * 0.5);
         cairo_line_to(cr, s * 0.3, s * 0.5);
         cairo_move_to(cr, s * 0.52, s * 0.28);
         cairo_line_to(cr, s * 0.3, s * 0.5);
         cairo_line_to(cr, s * 0.52, s * 0.72);
         cairo_stroke(cr);
       }},
      {"plus.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.3);
         cairo_line_to(cr, s * 0.5, s * 0.7);
         cairo_move_to(cr, s * 0.3, s * 0.5);
         cairo_line_to(cr, s * 0.7, s * 0.5);
         cairo_stroke(cr);
       }},
      {"questionmark.circle",
       [](cairo_t* cr, double s, double) {
         circledCharacter(cr, s, "?", 0.55);
       }},
      {"bolt.fill",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.58, s * 0.06);
         cairo_line_to(cr, s * 0.2, s * 0.56);
         cairo_line_to(cr, s * 0.47, s * 0.56);
         cairo_line_to(cr, s * 0.4, s * 0.94);
         cairo_line_to(cr, s * 0.8, s * 0.42);
         cairo_line_to(cr, s * 0.53, s * 0.42);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"calendar",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.12, s * 0.18, s * 0.76, s * 0.7, s * 0.1);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.12, s * 0.38);
         cairo_line_to(cr, s * 0.88, s * 0.38);
         cairo_move_to(cr, s * 0.32, s * 0.1);
         cairo_line_to(cr, s * 0.32, s * 0.24);
         cairo_move_to(cr, s * 0.68, s * 0.1);
         cairo_line_to(cr, s * 0.68, s * 0.24);
         cairo_stroke(cr);
       }},
      {"cpu",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.24, s * 0.24, s * 0.52, s * 0.52, s * 0.06);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.4, s * 0.4, s * 0.2, s * 0.2);
         cairo_fill(cr);
         for (double at : {0.38, 0.62}) {
           cairo_move_to(cr, s * at, s * 0.08);
           cairo_line_to(cr, s * at, s * 0.24);
           cairo_move_to(cr, s * at, s * 0.76);
           cairo_line_to(cr, s * at, s * 0.92);
           cairo_move_to(cr, s * 0.08, s * at);
           cairo_line_to(cr, s * 0.24, s * at);
           cairo_move_to(cr, s * 0.76, s * at);
           cairo_line_to(cr, s * 0.92, s * at);
         }
         cairo_stroke(cr);
       }},
      {"brain",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.36, s * 0.5, s * 0.26, std::numbers::pi / 2, 1.5 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.64, s * 0.5, s * 0.26, -std::numbers::pi / 2, std::numbers::pi / 2);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.36, s * 0.24);
         cairo_line_to(cr, s * 0.64, s * 0.24);
         cairo_move_to(cr, s * 0.36, s * 0.76);
         cairo_line_to(cr, s * 0.64, s * 0.76);
         cairo_move_to(cr, s * 0.5, s * 0.24);
         cairo_line_to(cr, s * 0.5, s * 0.76);
         cairo_stroke(cr);
       }},
      {"sparkles",
       [](cairo_t* cr, double s, double) {
         const auto star = [cr, s](double cx, double cy, double r) {
           cairo_move_to(cr, s * cx, s * (cy - r));
           cairo_line_to(cr, s * (cx + r * 0.28), s * (cy - r * 0.28));
           cairo_line_to(cr, s * (cx + r), s * cy);
           cairo_line_to(cr, s * (cx + r * 0.28), s * (cy + r * 0.28));
           cairo_line_to(cr, s * cx, s * (cy + r));
           cairo_line_to(cr, s * (cx - r * 0.28), s * (cy + r * 0.28));
           cairo_line_to(cr, s * (cx - r), s * cy);
           cairo_line_to(cr, s * (cx - r * 0.28), s * (cy - r * 0.28));
           cairo_close_path(cr);
           cairo_fill(cr);
         };
         star(0.42, 0.56, 0.36);
         star(0.76, 0.22, 0.16);
       }},
      {"arrow.down.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.28);
         cairo_line_to(cr, s * 0.5, s * 0.7);
         cairo_move_to(cr, s * 0.34, s * 0.54);
         cairo_line_to(cr, s * 0.5, s * 0.7);
         cairo_line_to(cr, s * 0.66, s * 0.54);
         cairo_stroke(cr);
       }},
      {"arrow.up.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.72);
         cairo_line_to(cr, s * 0.5, s * 0.3);
         cairo_move_to(cr, s * 0.34, s * 0.46);
         cairo_line_to(cr, s * 0.5, s * 0.3);
         cairo_line_to(cr, s * 0.66, s * 0.46);
         cairo_stroke(cr);
       }},
      {"plus.square.on.square",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.1, s * 0.56, s * 0.56, s * 0.08);
         cairo_stroke(cr);
         roundedRect(cr, s * 0.34, s * 0.34, s * 0.56, s * 0.56, s * 0.08);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.62, s * 0.48);
         cairo_line_to(cr, s * 0.62, s * 0.76);
         cairo_move_to(cr, s * 0.48, s * 0.62);
         cairo_line_to(cr, s * 0.76, s * 0.62);
         cairo_stroke(cr);
       }},
      {"arrow.clockwise.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.4, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.2, -std::numbers::pi / 2, 1.2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.44, s * 0.22);
         cairo_line_to(cr, s * 0.54, s * 0.3);
         cairo_line_to(cr, s * 0.44, s * 0.38);
         cairo_stroke(cr);
       }},
      {"chevron.left.forwardslash.chevron.right",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.3, s * 0.28);
         cairo_line_to(cr, s * 0.08, s * 0.5);
         cairo_line_to(cr, s * 0.3, s * 0.72);
         cairo_move_to(cr, s * 0.7, s * 0.28);
         cairo_line_to(cr, s * 0.92, s * 0.5);
         cairo_line_to(cr, s * 0.7, s * 0.72);
         cairo_move_to(cr, s * 0.58, s * 0.18);
         cairo_line_to(cr, s * 0.42, s * 0.82);
         cairo_stroke(cr);
       }},
      {"dollarsign.circle",
       [](cairo_t* cr, double s, double) {
         circledCharacter(cr, s, "$", 0.5);
       }},
      {"dollarsign.circle.fill",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.44, 0, 2 * std::numbers::pi);
         knockedOutCharacter(cr, s, "$", 0.56);
       }},
      {"chart.bar.fill",
       [](cairo_t* cr, double s, double) {
         cairo_rectangle(cr, s * 0.12, s * 0.56, s * 0.2, s * 0.32);
         cairo_rectangle(cr, s * 0.4, s * 0.34, s * 0.2, s * 0.54);
         cairo_rectangle(cr, s * 0.68, s * 0.12, s * 0.2, s * 0.76);
         cairo_fill(cr);
       }},
      {"macwindow",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.18, s * 0.8, s * 0.64, s * 0.08);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.1, s * 0.36);
         cairo_line_to(cr, s * 0.9, s * 0.36);
         cairo_stroke(cr);
       }},
      {"clock.arrow.circlepath",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.38, -0.8 * std::numbers::pi, 0.9 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.06, s * 0.26);
         cairo_line_to(cr, s * 0.2, s * 0.28);
         cairo_line_to(cr, s * 0.24, s * 0.14);
         cairo_move_to(cr, s * 0.5, s * 0.28);
         cairo_line_to(cr, s * 0.5, s * 0.5);
         cairo_line_to(cr, s * 0.66, s * 0.6);
         cairo_stroke(cr);
       }},
      {"creditcard",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.22, s * 0.84, s * 0.56, s * 0.08);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.08, s * 0.34, s * 0.84, s * 0.1);
         cairo_fill(cr);
       }},
      {"gauge.with.dots.needle.50percent",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         for (const double turn : {0.75, 0.875, 1.0, 1.125, 1.25}) {
           const double a = (turn + 0.25) * std::numbers::pi;
           cairo_arc(cr, s * 0.5 + std::cos(a) * s * 0.28, s * 0.58 + std::sin(a) * s * 0.28, s * 0.035, 0,
                     2 * std::numbers::pi);
           cairo_fill(cr);
         }
         cairo_move_to(cr, s * 0.5, s * 0.62);
         cairo_line_to(cr, s * 0.5, s * 0.3);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.62, s * 0.06, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"folder.fill",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.08, s * 0.22);
         cairo_line_to(cr, s * 0.4, s * 0.22);
         cairo_line_to(cr, s * 0.48, s * 0.31);
         cairo_line_to(cr, s * 0.92, s * 0.31);
         cairo_line_to(cr, s * 0.92, s * 0.82);
         cairo_line_to(cr, s * 0.08, s * 0.82);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"xmark.circle.fill",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
         // The cross is cut out of the disc.
         cairo_save(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_set_line_width(cr, s * 0.1);
         cairo_move_to(cr, s * 0.35, s * 0.35);
         cairo_line_to(cr, s * 0.65, s * 0.65);
         cairo_move_to(cr, s * 0.65, s * 0.35);
         cairo_line_to(cr, s * 0.35, s * 0.65);
         cairo_stroke(cr);
         cairo_restore(cr);
       }},
      {"bookmark.fill",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.26, s * 0.1);
         cairo_line_to(cr, s * 0.74, s * 0.1);
         cairo_line_to(cr, s * 0.74, s * 0.9);
         cairo_line_to(cr, s * 0.5, s * 0.68);
         cairo_line_to(cr, s * 0.26, s * 0.9);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"pin.fill",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.32, s * 0.22, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
         cairo_move_to(cr, s * 0.5, s * 0.5);
         cairo_line_to(cr, s * 0.5, s * 0.92);
         cairo_stroke(cr);
       }},
      {"link",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.36, s * 0.5, s * 0.28, s * 0.14);
         cairo_stroke(cr);
         roundedRect(cr, s * 0.42, s * 0.36, s * 0.5, s * 0.28, s * 0.14);
         cairo_stroke(cr);
       }},
      {"doc.text",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.22, s * 0.1);
         cairo_line_to(cr, s * 0.6, s * 0.1);
         cairo_line_to(cr, s * 0.78, s * 0.28);
         cairo_line_to(cr, s * 0.78, s * 0.9);
         cairo_line_to(cr, s * 0.22, s * 0.9);
         cairo_close_path(cr);
         cairo_stroke(cr);
         for (const double y : {0.45, 0.6, 0.75}) {
           cairo_move_to(cr, s * 0.32, s * y);
           cairo_line_to(cr, s * 0.68, s * y);
         }
         cairo_stroke(cr);
       }},
      {"doc.fill",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.22, s * 0.1);
         cairo_line_to(cr, s * 0.6, s * 0.1);
         cairo_line_to(cr, s * 0.78, s * 0.28);
         cairo_line_to(cr, s * 0.78, s * 0.9);
         cairo_line_to(cr, s * 0.22, s * 0.9);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"clipboard", [](cairo_t* cr, double s, double) { clipboardBoard(cr, s, false); }},
      {"doc.on.clipboard.fill",
       [](cairo_t* cr, double s, double) {
         clipboardBoard(cr, s, true);
         clipboardPage(cr, s);
         cutOut(cr);
       }},
      {"list.clipboard.fill",
       [](cairo_t* cr, double s, double) {
         clipboardBoard(cr, s, true);
         for (const double y : {0.42, 0.56, 0.7}) {
           cairo_move_to(cr, s * 0.32, s * y);
           cairo_line_to(cr, s * 0.68, s * y);
         }
         cutOut(cr);
       }},
      {"doc.on.doc",
       [](cairo_t* cr, double s, double) {
         // The page behind shows above and to the left of the one in front.
         roundedRect(cr, s * 0.14, s * 0.08, s * 0.48, s * 0.62, s * 0.06);
         cairo_stroke(cr);
         const auto front = [&] {
           cairo_move_to(cr, s * 0.38, s * 0.3);
           cairo_line_to(cr, s * 0.7, s * 0.3);
           cairo_line_to(cr, s * 0.86, s * 0.46);
           cairo_line_to(cr, s * 0.86, s * 0.92);
           cairo_line_to(cr, s * 0.38, s * 0.92);
           cairo_close_path(cr);
         };
         front();
         cairo_save(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_fill(cr);
         cairo_restore(cr);
         front();
         cairo_stroke(cr);
       }},
      {"arrow.up.doc.on.clipboard",
       [](cairo_t* cr, double s, double) {
         clipboardBoard(cr, s, false);
         cairo_move_to(cr, s * 0.5, s * 0.8);
         cairo_line_to(cr, s * 0.5, s * 0.38);
         cairo_move_to(cr, s * 0.36, s * 0.52);
         cairo_line_to(cr, s * 0.5, s * 0.38);
         cairo_line_to(cr, s * 0.64, s * 0.52);
         cairo_stroke(cr);
       }},
      {"paperclip",
       [](cairo_t* cr, double s, double) {
         // One wire: up the left, round the bottom, up the right, over the top and down the middle.
         constexpr double pi = std::numbers::pi;
         cairo_move_to(cr, s * 0.3, s * 0.35);
         cairo_line_to(cr, s * 0.3, s * 0.68);
         cairo_arc_negative(cr, s * 0.5, s * 0.68, s * 0.2, pi, 0);
         cairo_line_to(cr, s * 0.7, s * 0.2);
         cairo_arc_negative(cr, s * 0.575, s * 0.2, s * 0.125, 0, -pi);
         cairo_line_to(cr, s * 0.45, s * 0.62);
         cairo_stroke(cr);
       }},
      {"tray.full",
       [](cairo_t* cr, double s, double) {
         // The tray: a box whose top dips where the papers go in.
         cairo_move_to(cr, s * 0.1, s * 0.5);
         cairo_line_to(cr, s * 0.32, s * 0.5);
         cairo_line_to(cr, s * 0.38, s * 0.62);
         cairo_line_to(cr, s * 0.62, s * 0.62);
         cairo_line_to(cr, s * 0.68, s * 0.5);
         cairo_line_to(cr, s * 0.9, s * 0.5);
         cairo_line_to(cr, s * 0.9, s * 0.88);
         cairo_line_to(cr, s * 0.1, s * 0.88);
         cairo_close_path(cr);
         cairo_stroke(cr);
         for (const double y : {0.14, 0.26, 0.38}) {
           cairo_move_to(cr, s * 0.24, s * y);
           cairo_line_to(cr, s * 0.76, s * y);
         }
         cairo_stroke(cr);
       }},
      {"pin",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.3, s * 0.2, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.52);
         cairo_line_to(cr, s * 0.5, s * 0.92);
         cairo_stroke(cr);
       }},
      {"arrow.triangle.2.circlepath",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.36, 1.1 * pi, 1.9 * pi);
         cairo_stroke(cr);
         cairo_new_sub_path(cr);
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.36, 0.1 * pi, 0.9 * pi);
         cairo_stroke(cr);
         // Each arc ends in a head along its way round: down on the right, up on the left.
         cairo_move_to(cr, s * 0.74, s * 0.36);
         cairo_line_to(cr, s * 0.94, s * 0.36);
         cairo_line_to(cr, s * 0.84, s * 0.5);
         cairo_close_path(cr);
         cairo_move_to(cr, s * 0.06, s * 0.64);
         cairo_line_to(cr, s * 0.26, s * 0.64);
         cairo_line_to(cr, s * 0.16, s * 0.5);
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"person.crop.circle.badge.plus",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.4, s * 0.32, s * 0.14, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_new_sub_path(cr);
         cairo_arc(cr, s * 0.4, s * 0.86, s * 0.3, 1.15 * pi, 1.85 * pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.8, s * 0.56);
         cairo_line_to(cr, s * 0.8, s * 0.88);
         cairo_move_to(cr, s * 0.64, s * 0.72);
         cairo_line_to(cr, s * 0.96, s * 0.72);
         cairo_stroke(cr);
       }},
      {"rectangle.portrait.and.arrow.right",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.56, s * 0.3);
         cairo_line_to(cr, s * 0.56, s * 0.12);
         cairo_line_to(cr, s * 0.12, s * 0.12);
         cairo_line_to(cr, s * 0.12, s * 0.88);
         cairo_line_to(cr, s * 0.56, s * 0.88);
         cairo_line_to(cr, s * 0.56, s * 0.7);
         cairo_move_to(cr, s * 0.38, s * 0.5);
         cairo_line_to(cr, s * 0.92, s * 0.5);
         cairo_move_to(cr, s * 0.78, s * 0.36);
         cairo_line_to(cr, s * 0.92, s * 0.5);
         cairo_line_to(cr, s * 0.78, s * 0.64);
         cairo_stroke(cr);
       }},
      {"square.and.pencil",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.48, s * 0.18);
         cairo_line_to(cr, s * 0.12, s * 0.18);
         cairo_line_to(cr, s * 0.12, s * 0.88);
         cairo_line_to(cr, s * 0.82, s * 0.88);
         cairo_line_to(cr, s * 0.82, s * 0.52);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.4, s * 0.6);
         cairo_line_to(cr, s * 0.82, s * 0.1);
         cairo_line_to(cr, s * 0.92, s * 0.2);
         cairo_line_to(cr, s * 0.5, s * 0.7);
         cairo_line_to(cr, s * 0.38, s * 0.72);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
      {"gauge.medium",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.6);
         cairo_line_to(cr, s * 0.5, s * 0.26);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.6, s * 0.07, 0, 2 * pi);
         cairo_fill(cr);
       }},
      {"circle.grid.2x2",
       [](cairo_t* cr, double s, double) {
         for (double x : {0.29, 0.71}) {
           for (double y : {0.29, 0.71}) {
             cairo_new_sub_path(cr);
             cairo_arc(cr, s * x, s * y, s * 0.16, 0, 2 * std::numbers::pi);
           }
         }
         cairo_stroke(cr);
       }},
      {"square.on.square",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.1, s * 0.54, s * 0.54, s * 0.08);
         cairo_stroke(cr);
         roundedRect(cr, s * 0.36, s * 0.36, s * 0.54, s * 0.54, s * 0.08);
         cairo_stroke(cr);
       }},
      {"gauge",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.5, s * 0.58);
         cairo_line_to(cr, s * 0.72, s * 0.32);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.5, s * 0.58, s * 0.07, 0, 2 * pi);
         cairo_fill(cr);
       }},
      {"tray",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.08, s * 0.52);
         cairo_line_to(cr, s * 0.22, s * 0.16);
         cairo_line_to(cr, s * 0.78, s * 0.16);
         cairo_line_to(cr, s * 0.92, s * 0.52);
         cairo_line_to(cr, s * 0.92, s * 0.86);
         cairo_line_to(cr, s * 0.08, s * 0.86);
         cairo_close_path(cr);
         cairo_move_to(cr, s * 0.08, s * 0.52);
         cairo_line_to(cr, s * 0.32, s * 0.52);
         cairo_line_to(cr, s * 0.38, s * 0.64);
         cairo_line_to(cr, s * 0.62, s * 0.64);
         cairo_line_to(cr, s * 0.68, s * 0.52);
         cairo_line_to(cr, s * 0.92, s * 0.52);
         cairo_stroke(cr);
       }},
      {"tag",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.12, s * 0.12);
         cairo_line_to(cr, s * 0.5, s * 0.12);
         cairo_line_to(cr, s * 0.9, s * 0.52);
         cairo_line_to(cr, s * 0.52, s * 0.9);
         cairo_line_to(cr, s * 0.12, s * 0.5);
         cairo_close_path(cr);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.3, s * 0.3, s * 0.06, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"bell", [](cairo_t* cr, double s, double) { SymbolShapes::bellOutline(cr, s); }},
      {"paperplane",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.08, s * 0.48);
         cairo_line_to(cr, s * 0.92, s * 0.1);
         cairo_line_to(cr, s * 0.58, s * 0.9);
         cairo_line_to(cr, s * 0.46, s * 0.56);
         cairo_close_path(cr);
         cairo_move_to(cr, s * 0.46, s * 0.56);
         cairo_line_to(cr, s * 0.92, s * 0.1);
         cairo_stroke(cr);
       }},
      // The status-item icons the Apps, Folders, Mail and Notes pickers offer. The filled
      // forms knock their inner mark out of the fill.
      {"a.circle", [](cairo_t* cr, double s, double) { circledCharacter(cr, s, "A", 0.5); }},
      {"a.circle.fill",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.44, 0, 2 * std::numbers::pi);
         knockedOutCharacter(cr, s, "A", 0.5);
       }},
      {"a.square",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.1, s * 0.8, s * 0.8, s * 0.16);
         cairo_stroke(cr);
         centredCharacter(cr, s, "A", 0.5);
       }},
      {"a.square.fill",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.08, s * 0.84, s * 0.84, s * 0.16);
         knockedOutCharacter(cr, s, "A", 0.5);
       }},
      {"square.grid.2x2.fill",
       [](cairo_t* cr, double s, double) {
         for (double x : {0.1, 0.54}) {
           for (double y : {0.1, 0.54}) roundedRect(cr, s * x, s * y, s * 0.36, s * 0.36, s * 0.07);
         }
         cairo_fill(cr);
       }},
      {"square.grid.3x3",
       [](cairo_t* cr, double s, double) {
         for (double x : {0.1, 0.4, 0.7}) {
           for (double y : {0.1, 0.4, 0.7}) roundedRect(cr, s * x, s * y, s * 0.2, s * 0.2, s * 0.04);
         }
         cairo_stroke(cr);
       }},
      {"rectangle.3.group",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.1, s * 0.12, s * 0.8, s * 0.32, s * 0.06);
         roundedRect(cr, s * 0.1, s * 0.56, s * 0.34, s * 0.32, s * 0.06);
         roundedRect(cr, s * 0.56, s * 0.56, s * 0.34, s * 0.32, s * 0.06);
         cairo_stroke(cr);
       }},
      {"apps.iphone",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.24, s * 0.06, s * 0.52, s * 0.88, s * 0.1);
         cairo_stroke(cr);
         for (double x : {0.34, 0.52}) {
           for (double y : {0.22, 0.4}) cairo_rectangle(cr, s * x, s * y, s * 0.14, s * 0.14);
         }
         cairo_fill(cr);
       }},
      {"folder.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_move_to(cr, s * 0.28, s * 0.34);
         cairo_line_to(cr, s * 0.42, s * 0.34);
         cairo_line_to(cr, s * 0.46, s * 0.4);
         cairo_line_to(cr, s * 0.72, s * 0.4);
         cairo_line_to(cr, s * 0.72, s * 0.66);
         cairo_line_to(cr, s * 0.28, s * 0.66);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
      {"folder.circle.fill",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.44, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_move_to(cr, s * 0.28, s * 0.34);
         cairo_line_to(cr, s * 0.42, s * 0.34);
         cairo_line_to(cr, s * 0.46, s * 0.4);
         cairo_line_to(cr, s * 0.72, s * 0.4);
         cairo_line_to(cr, s * 0.72, s * 0.66);
         cairo_line_to(cr, s * 0.28, s * 0.66);
         cairo_close_path(cr);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
       }},
      {"tray.2",
       [](cairo_t* cr, double s, double) {
         for (double y : {0.1, 0.54}) {
           roundedRect(cr, s * 0.1, s * y, s * 0.8, s * 0.36, s * 0.06);
           cairo_move_to(cr, s * 0.1, s * (y + 0.18));
           cairo_line_to(cr, s * 0.34, s * (y + 0.18));
           cairo_line_to(cr, s * 0.38, s * (y + 0.26));
           cairo_line_to(cr, s * 0.62, s * (y + 0.26));
           cairo_line_to(cr, s * 0.66, s * (y + 0.18));
           cairo_line_to(cr, s * 0.9, s * (y + 0.18));
         }
         cairo_stroke(cr);
       }},
      {"tray.2.fill",
       [](cairo_t* cr, double s, double line) {
         for (double y : {0.1, 0.54}) roundedRect(cr, s * 0.1, s * y, s * 0.8, s * 0.36, s * 0.06);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_set_line_width(cr, line * 0.6);
         for (double y : {0.1, 0.54}) {
           cairo_move_to(cr, s * 0.1, s * (y + 0.18));
           cairo_line_to(cr, s * 0.34, s * (y + 0.18));
           cairo_line_to(cr, s * 0.38, s * (y + 0.26));
           cairo_line_to(cr, s * 0.62, s * (y + 0.26));
           cairo_line_to(cr, s * 0.66, s * (y + 0.18));
           cairo_line_to(cr, s * 0.9, s * (y + 0.18));
         }
         cairo_stroke(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
       }},
      {"externaldrive",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.08, s * 0.3, s * 0.84, s * 0.4, s * 0.1);
         cairo_stroke(cr);
         cairo_arc(cr, s * 0.76, s * 0.5, s * 0.05, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
       }},
      {"externaldrive.fill",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.06, s * 0.28, s * 0.88, s * 0.44, s * 0.1);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_arc(cr, s * 0.76, s * 0.5, s * 0.06, 0, 2 * std::numbers::pi);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
       }},
      {"archivebox.fill",
       [](cairo_t* cr, double s, double line) {
         roundedRect(cr, s * 0.08, s * 0.14, s * 0.84, s * 0.2, s * 0.04);
         cairo_rectangle(cr, s * 0.14, s * 0.4, s * 0.72, s * 0.48);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_set_line_width(cr, line);
         cairo_move_to(cr, s * 0.38, s * 0.54);
         cairo_line_to(cr, s * 0.62, s * 0.54);
         cairo_stroke(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
       }},
      {"envelope.open.fill",
       [](cairo_t* cr, double s, double line) {
         cairo_move_to(cr, s * 0.1, s * 0.42);
         cairo_line_to(cr, s * 0.5, s * 0.12);
         cairo_line_to(cr, s * 0.9, s * 0.42);
         cairo_line_to(cr, s * 0.9, s * 0.88);
         cairo_line_to(cr, s * 0.1, s * 0.88);
         cairo_close_path(cr);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_set_line_width(cr, line);
         cairo_move_to(cr, s * 0.1, s * 0.44);
         cairo_line_to(cr, s * 0.5, s * 0.7);
         cairo_line_to(cr, s * 0.9, s * 0.44);
         cairo_stroke(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
       }},
      {"envelope.circle",
       [](cairo_t* cr, double s, double) {
         cairo_arc(cr, s * 0.5, s * 0.5, s * 0.42, 0, 2 * std::numbers::pi);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.28, s * 0.36, s * 0.44, s * 0.3);
         cairo_move_to(cr, s * 0.28, s * 0.36);
         cairo_line_to(cr, s * 0.5, s * 0.54);
         cairo_line_to(cr, s * 0.72, s * 0.36);
         cairo_stroke(cr);
       }},
      {"mail.stack",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.16, s * 0.24);
         cairo_line_to(cr, s * 0.84, s * 0.24);
         cairo_move_to(cr, s * 0.12, s * 0.12);
         cairo_line_to(cr, s * 0.88, s * 0.12);
         cairo_stroke(cr);
         cairo_rectangle(cr, s * 0.08, s * 0.36, s * 0.84, s * 0.52);
         cairo_move_to(cr, s * 0.08, s * 0.36);
         cairo_line_to(cr, s * 0.5, s * 0.64);
         cairo_line_to(cr, s * 0.92, s * 0.36);
         cairo_stroke(cr);
       }},
      {"note",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.12, s * 0.12, s * 0.76, s * 0.76, s * 0.1);
         cairo_move_to(cr, s * 0.12, s * 0.32);
         cairo_line_to(cr, s * 0.88, s * 0.32);
         cairo_stroke(cr);
       }},
      {"pencil.line",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.22, s * 0.62);
         cairo_line_to(cr, s * 0.68, s * 0.12);
         cairo_line_to(cr, s * 0.8, s * 0.24);
         cairo_line_to(cr, s * 0.34, s * 0.74);
         cairo_line_to(cr, s * 0.18, s * 0.78);
         cairo_close_path(cr);
         cairo_move_to(cr, s * 0.12, s * 0.9);
         cairo_line_to(cr, s * 0.88, s * 0.9);
         cairo_stroke(cr);
       }},
      {"doc.plaintext",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.2, s * 0.08);
         cairo_line_to(cr, s * 0.6, s * 0.08);
         cairo_line_to(cr, s * 0.8, s * 0.28);
         cairo_line_to(cr, s * 0.8, s * 0.92);
         cairo_line_to(cr, s * 0.2, s * 0.92);
         cairo_close_path(cr);
         for (double y : {0.44, 0.6, 0.76}) {
           cairo_move_to(cr, s * 0.32, s * y);
           cairo_line_to(cr, s * 0.68, s * y);
         }
         cairo_stroke(cr);
       }},
      {"checklist",
       [](cairo_t* cr, double s, double) {
         for (double y : {0.24, 0.5, 0.76}) {
           cairo_move_to(cr, s * 0.08, s * y);
           cairo_line_to(cr, s * 0.16, s * (y + 0.07));
           cairo_line_to(cr, s * 0.3, s * (y - 0.09));
           cairo_move_to(cr, s * 0.42, s * y);
           cairo_line_to(cr, s * 0.92, s * y);
         }
         cairo_stroke(cr);
       }},
      {"list.bullet.clipboard",
       [](cairo_t* cr, double s, double) {
         roundedRect(cr, s * 0.16, s * 0.14, s * 0.68, s * 0.8, s * 0.08);
         cairo_stroke(cr);
         roundedRect(cr, s * 0.36, s * 0.06, s * 0.28, s * 0.14, s * 0.04);
         cairo_fill(cr);
         for (double y : {0.42, 0.58, 0.74}) {
           cairo_new_sub_path(cr);
           cairo_arc(cr, s * 0.32, s * y, s * 0.04, 0, 2 * std::numbers::pi);
         }
         cairo_fill(cr);
         for (double y : {0.42, 0.58, 0.74}) {
           cairo_move_to(cr, s * 0.44, s * y);
           cairo_line_to(cr, s * 0.7, s * y);
         }
         cairo_stroke(cr);
       }},
      {"lightbulb",
       [](cairo_t* cr, double s, double) {
         constexpr double pi = std::numbers::pi;
         cairo_arc(cr, s * 0.5, s * 0.38, s * 0.26, 0.75 * pi, 2.25 * pi);
         cairo_line_to(cr, s * 0.6, s * 0.72);
         cairo_line_to(cr, s * 0.4, s * 0.72);
         cairo_close_path(cr);
         cairo_move_to(cr, s * 0.42, s * 0.84);
         cairo_line_to(cr, s * 0.58, s * 0.84);
         cairo_stroke(cr);
       }},
      {"bookmark",
       [](cairo_t* cr, double s, double) {
         cairo_move_to(cr, s * 0.26, s * 0.08);
         cairo_line_to(cr, s * 0.74, s * 0.08);
         cairo_line_to(cr, s * 0.74, s * 0.92);
         cairo_line_to(cr, s * 0.5, s * 0.72);
         cairo_line_to(cr, s * 0.26, s * 0.92);
         cairo_close_path(cr);
         cairo_stroke(cr);
       }},
  };
  return *table;
}

std::set<std::string>& hidden() {
  static auto* names = new std::set<std::string>();
  return *names;
}

void drawGlyph(cairo_t* cr, const char* glyph, double side, double pointSize, FontWeight weight) {
  const bool bold = weight == FontWeight::bold || weight == FontWeight::semibold;
  cairo_select_font_face(cr, kGlyphFamily, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, pointSize);
  cairo_text_extents_t ink{};
  cairo_text_extents(cr, glyph, &ink);
  // A character wider or taller than the square (the keyboard) is made smaller to fit it.
  const double fits = side * 0.92;
  if (const double largest = std::max(ink.width, ink.height); largest > fits) {
    cairo_set_font_size(cr, pointSize * fits / largest);
    cairo_text_extents(cr, glyph, &ink);
  }
  // Centre the ink, not the advance, as symbol pictures are.
  cairo_move_to(cr, side / 2 - ink.width / 2 - ink.x_bearing, side / 2 - ink.height / 2 - ink.y_bearing);
  cairo_show_text(cr, glyph);
}

// Whether the glyph family draws every character of `text`: a character it lacks would come out
// as an empty box, which is no symbol at all. Asked once per text.
bool familyHolds(const char* text) {
  static std::mutex lock;
  static auto* answers = new std::map<std::string, bool>();
  const std::lock_guard held(lock);
  if (const auto found = answers->find(text); found != answers->end()) return found->second;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, kGlyphFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  bool holds = cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, text, -1, &glyphs, &count, nullptr, nullptr,
                                                nullptr) == CAIRO_STATUS_SUCCESS;
  for (int i = 0; holds && i < count; ++i) holds = glyphs[i].index != 0;
  cairo_glyph_free(glyphs);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  (*answers)[text] = holds;
  return holds;
}

}  // namespace

bool SymbolCatalogue::has(const std::string& name) {
  if (hidden().contains(name)) return false;
  if (SymbolShapes::drawings().contains(name) || shapes().contains(name)) return true;
  const auto glyph = glyphs().find(name);
  return glyph != glyphs().end() && familyHolds(glyph->second);
}

std::vector<std::string> SymbolCatalogue::names() {
  std::set<std::string> all;
  for (const auto& [name, shape] : SymbolShapes::drawings()) all.insert(name);
  for (const auto& [name, shape] : shapes()) all.insert(name);
  for (const auto& [name, glyph] : glyphs()) all.insert(name);
  return {all.begin(), all.end()};
}

std::optional<Icon> SymbolCatalogue::symbol(const std::string& name, double pointSize, FontWeight weight, double scale) {
  if (!has(name)) return std::nullopt;
  if (!std::isfinite(pointSize) || pointSize <= 0 || pointSize > 512) pointSize = 14;
  if (!std::isfinite(scale) || scale <= 0 || scale > 8) scale = 2;
  const double side = std::ceil(pointSize * 1.15);
  const int pixels = static_cast<int>(std::ceil(side * scale));
  auto image = Image::make(pixels, pixels, scale);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_ARGB32, pixels,
                                                                 pixels, static_cast<int>(image->bytesPerRow()));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  const double line = weight == FontWeight::bold || weight == FontWeight::semibold ? side * 0.11 : side * 0.08;
  cairo_set_line_width(cr, line);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Paths are drawn on the square less half a line all round, so a stroke along its edge keeps
  // its outer half instead of being cut flat. Drawn paths before characters of the font: a name
  // in both tables takes the path.
  const double inner = side - line;
  const auto drawing = SymbolShapes::drawings().find(name);
  const auto shape = shapes().find(name);
  if (drawing != SymbolShapes::drawings().end() || shape != shapes().end()) {
    cairo_translate(cr, line / 2, line / 2);
    (drawing != SymbolShapes::drawings().end() ? drawing->second : shape->second)(cr, inner, line);
  } else {
    drawGlyph(cr, glyphs().at(name), side, pointSize, weight);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return Icon{std::move(image), true, name};
}

std::optional<Icon> SymbolCatalogue::picture(const std::string& name, double pointSize, FontWeight weight) {
  if (!has(name)) return std::nullopt;
  if (!std::isfinite(pointSize) || pointSize <= 0 || pointSize > 512) pointSize = 14;
  const double side = std::ceil(pointSize * 1.15);
  auto image = ImageDrawing::make(Size{side, side}, ImageDrawing::Orientation::unflipped,
                                  [name, pointSize, weight](const ImageDrawing::Context& context) {
                                    const auto drawn = symbol(name, pointSize, weight, context.scale);
                                    if (!drawn) return false;
                                    context.canvas.drawImage(*drawn->image, context.rect);
                                    return true;
                                  });
  return Icon{std::move(image), true, name};
}

void SymbolCatalogue::hideForTesting(const std::string& name) { hidden().insert(name); }

void SymbolCatalogue::resetForTesting() { hidden().clear(); }

}  // namespace platform
