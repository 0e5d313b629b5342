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

// A rounded rectangle as a closed sub-path.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// A bell's outline and clapper, and a full battery, drawn and filled in a square of `side`.
void bellOutline(cairo_t* cr, double side = 1);
void batteryFull(cairo_t* cr, double side = 1);

}  // namespace platform::SymbolShapes
