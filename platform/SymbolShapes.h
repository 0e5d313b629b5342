#pragma once

#include <functional>
#include <map>
#include <string>

typedef struct _cairo cairo_t;

// Drawings of the symbol catalogue that are paths rather than characters of a font: the mail
// actions, the settings panes, the accounts and the status rows. Each draws in black in a
// square of `side` points with the current line width `line`.
namespace platform::SymbolShapes {

using Shape = std::function<void(cairo_t*, double side, double line)>;

const std::map<std::string, Shape>& drawings();

// The everyday objects (tools, vehicles, people, the things of the folder glyphs), which
// `drawings()` also holds.
std::map<std::string, Shape> objectDrawings();

// A drawing on the unit square (coordinates 0...1, the caller's line width kept) as a Shape.
Shape inUnitSquare(std::function<void(cairo_t*)> draw);

// Path pieces the drawings share, in whatever units the caller has set.
void segment(cairo_t* cr, double x0, double y0, double x1, double y1);
void circlePath(cairo_t* cr, double x, double y, double r);
// Fills or strokes the current path as a cut through what is drawn already.
void cutFill(cairo_t* cr);
void cutStroke(cairo_t* cr, double widthFactor = 1);

// The document symbols' page, its top-right corner folded, as a closed sub-path on the unit square.
void foldedPage(cairo_t* cr);

// A rounded rectangle as a closed sub-path.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// A bell's outline and clapper, and a full battery, drawn and filled in a square of `side`.
void bellOutline(cairo_t* cr, double side = 1);
void batteryFull(cairo_t* cr, double side = 1);

}  // namespace platform::SymbolShapes
