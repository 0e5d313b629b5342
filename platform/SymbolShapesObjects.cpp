/*
 * Draws the everyday objects and gives them to the symbol table as a map from name to Shape. Small
 * helpers add paths for figures used more than once, and makeObjects wraps each drawing in
 * inUnitSquare, so the code below works in fractions of the square. Solid symbols are built in
 * layers: paint a silhouette, cut details out of it, then sometimes paint again inside the cut.
 * Plain fill, stroke and the cut helpers empty the path, so a shape needed twice is either
 * preserved or built again. Transforms are bracketed by save and restore, which leave the path
 * alone.
 */
#include "platform/SymbolShapes.h"

#include <cairo.h>
#include <cmath>
#include <numbers>
#include <utility>

// The everyday objects of the symbol catalogue: the folder glyphs and the few status pictures that
// a font's look-alike character never quite showed. Each draws on the unit square; a ".fill" form
// is solid with its details cut out, the plain form is stroked with the caller's line.
namespace platform::SymbolShapes {
namespace {

// Half a turn in radians: a quarter of it is 45 degrees, and arcs from one to two of it run over
// the top of a circle.
constexpr double kHalfTurn = std::numbers::pi;

// Turns the drawing that follows by `angle` about the square's middle.
void turnAboutMiddle(cairo_t* cr, double angle) {
  // cairo applies the last transform to the points first: the middle moves to the origin, the turn
  // happens, and the middle moves back. Nothing is saved here, so callers bracket this with save
  // and restore.
  cairo_translate(cr, 0.5, 0.5);
  cairo_rotate(cr, angle);
  cairo_translate(cr, -0.5, -0.5);
}

// Adds one closed sub-path through the points in order and leaves the painting to the caller, so
// several polygons can share one paint call.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) {
      cairo_move_to(cr, x, y);
      first = false;
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

// A four-pointed sparkle centred at (x, y) reaching `r` along the axes.
void sparkle(cairo_t* cr, double x, double y, double r) {
  // The control points stay close to the centre, which pulls the sides inward between the points.
  // For r = 0.12 the waist is about 0.034. The sparkle is filled here, so any path pending before
  // the call is filled with it.
  const double waist = r * 0.28;
  cairo_move_to(cr, x, y - r);
  cairo_curve_to(cr, x + waist * 0.4, y - waist, x + waist, y - waist * 0.4, x + r, y);
  cairo_curve_to(cr, x + waist, y + waist * 0.4, x + waist * 0.4, y + waist, x, y + r);
  cairo_curve_to(cr, x - waist * 0.4, y + waist, x - waist, y + waist * 0.4, x - r, y);
  cairo_curve_to(cr, x - waist, y - waist * 0.4, x - waist * 0.4, y - waist, x, y - r);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A check mark's two strokes through the middle of the square.
void checkStrokes(cairo_t* cr) {
  // Adds the path alone; the solid circle and the solid square both cut it out of themselves.
  cairo_move_to(cr, 0.3, 0.52);
  cairo_line_to(cr, 0.44, 0.66);
  cairo_line_to(cr, 0.7, 0.36);
}

void housePath(cairo_t* cr) {
  // The roof overhangs the walls by 0.1 on each side, with the eaves at y = 0.48.
  polygon(cr, {{0.5, 0.1}, {0.9, 0.48}, {0.8, 0.48}, {0.8, 0.88}, {0.2, 0.88}, {0.2, 0.48}, {0.1, 0.48}});
}

// The left half mirrors the right about x = 0.5. The path stays unpainted, for either an outline
// or a solid shield.
void shieldPath(cairo_t* cr) {
  cairo_move_to(cr, 0.5, 0.08);
  cairo_curve_to(cr, 0.62, 0.16, 0.74, 0.2, 0.86, 0.2);
  cairo_curve_to(cr, 0.86, 0.56, 0.74, 0.8, 0.5, 0.94);
  cairo_curve_to(cr, 0.26, 0.8, 0.14, 0.56, 0.14, 0.2);
  cairo_curve_to(cr, 0.26, 0.2, 0.38, 0.16, 0.5, 0.08);
  cairo_close_path(cr);
}

// The small padlock inside the shield: a body and its shackle.
void shieldLock(cairo_t* cr, bool cut) {
  // `cut` chooses between erasing the lock from a solid shield and inking it inside an outlined
  // one; the shape is the same in both cases.
  roundedRectPath(cr, 0.37, 0.47, 0.26, 0.2, 0.03);
  if (cut) {
    cutFill(cr);
  } else {
    cairo_fill(cr);
  }
  // The arc runs over the top from (0.42, 0.47) to (0.58, 0.47). Both legs go on to y = 0.5, past
  // the body's top at 0.47, so shackle and body meet without a gap.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.5, 0.47, 0.08, kHalfTurn, 2 * kHalfTurn);
  cairo_line_to(cr, 0.58, 0.5);
  cairo_move_to(cr, 0.42, 0.47);
  cairo_line_to(cr, 0.42, 0.5);
  if (cut) {
    cutStroke(cr, 0.8);
  } else {
    // Matches the 0.8 factor of the cut version, so both locks have a shackle of equal weight.
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

// The outlined and the solid film strips share this frame.
void filmFrame(cairo_t* cr) { roundedRectPath(cr, 0.12, 0.1, 0.76, 0.8, 0.08); }

// A pencil lying from the lower left to the upper right, its point at the lower left.
void pencilOutline(cairo_t* cr) {
  // Laid out level with its point at (0.1, 0.5), then turned 45 degrees, which brings the point to
  // about (0.22, 0.78). The path outlives the restore and is stroked afterwards.
  cairo_save(cr);
  turnAboutMiddle(cr, -kHalfTurn / 4);
  polygon(cr, {{0.1, 0.5}, {0.26, 0.42}, {0.84, 0.42}, {0.84, 0.58}, {0.26, 0.58}});
  segment(cr, 0.26, 0.42, 0.26, 0.58);
  segment(cr, 0.72, 0.42, 0.72, 0.58);
  cairo_restore(cr);
  cairo_stroke(cr);
}

// A paintbrush leaning to the right: handle and ferrule up top, the bristles' wet tip at the lower
// left; solid, or outlined with a solid tip.
void paintbrush(cairo_t* cr, bool solid) {
  // Drawn upright, with the handle at the top, and turned by 45 degrees. The parts leave gaps
  // between them: the handle ends at 0.48, the ferrule spans 0.5 to 0.6, and the bristles start at
  // 0.64.
  cairo_save(cr);
  turnAboutMiddle(cr, kHalfTurn / 4);
  roundedRectPath(cr, 0.41, 0.04, 0.18, 0.44, 0.08);
  cairo_rectangle(cr, 0.39, 0.5, 0.22, 0.1);
  if (solid) {
    cairo_fill(cr);
  } else {
    cairo_stroke(cr);
  }
  // The bristles are filled in either form; `solid` affects just the handle and ferrule.
  cairo_move_to(cr, 0.39, 0.64);
  cairo_line_to(cr, 0.61, 0.64);
  cairo_curve_to(cr, 0.63, 0.8, 0.56, 0.9, 0.44, 0.98);
  cairo_curve_to(cr, 0.44, 0.86, 0.36, 0.8, 0.39, 0.64);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A gear of eight teeth round a hole, as one path of two closed outlines (fill it even-odd).
void gearPath(cairo_t* cr) {
  constexpr int kTeeth = 8;
  constexpr double kOuter = 0.45;
  constexpr double kInner = 0.34;
  // Teeth sit 45 degrees apart, about 0.785 radians. Each spans 0.3 either side of its middle at
  // the root and 0.17 at the tip, leaving about 0.185 between roots, which the next line_to
  // bridges.
  for (int k = 0; k < kTeeth; ++k) {
    const double middle = 2 * kHalfTurn * k / kTeeth;
    const auto to = [&](double radius, double angle) {
      const double x = 0.5 + radius * std::cos(middle + angle);
      const double y = 0.5 + radius * std::sin(middle + angle);
      // True for one point alone, the first tooth's leading root at -0.3, which opens the outline.
      // The other points continue it.
      if (k == 0 && angle < -0.25) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    };
    to(kInner, -0.3);
    to(kOuter, -0.17);
    to(kOuter, 0.17);
    to(kInner, 0.3);
  }
  cairo_close_path(cr);
  // The hole runs the same way round as the teeth, so the default winding rule would fill it in.
  // That is why a solid gear needs the even-odd rule.
  circlePath(cr, 0.5, 0.5, 0.14);
}

// A five-pointed star standing on two points.
void starPath(cairo_t* cr) {
  for (int i = 0; i < 10; ++i) {
    // Even steps are points at radius 0.44 and odd steps are notches at 0.19, 36 degrees apart,
    // starting straight up. The centre is at 0.54 because the lower points reach down less far
    // than the top one reaches up: the star spans about 0.10 to 0.90.
    const double radius = i % 2 == 0 ? 0.44 : 0.19;
    const double angle = -kHalfTurn / 2 + i * kHalfTurn / 5;
    const double x = 0.5 + radius * std::cos(angle);
    const double y = 0.54 + radius * std::sin(angle);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

std::map<std::string, Shape> makeObjects() {
  std::map<std::string, Shape> table;
  const auto add = [&](const char* name, std::function<void(cairo_t*)> draw) {
    // A name added twice here keeps its first drawing, as emplace doesn't replace an entry.
    table.emplace(name, inUnitSquare(std::move(draw)));
  };

  add("tag.fill", [](cairo_t* cr) {
    // A luggage label pointing up to the left, its eyelet cut through.
    cairo_save(cr);
    // Turns the label's left point, (0.08, 0.5), to about (0.20, 0.20). The eyelet below gets the
    // same turn, so it stays in line with the point.
    turnAboutMiddle(cr, kHalfTurn / 4);
    polygon(cr, {{0.08, 0.5}, {0.32, 0.24}, {0.88, 0.24}, {0.88, 0.76}, {0.32, 0.76}});
    cairo_restore(cr);
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.2);
    // Stroking the edge before filling grows the label by half the stroke. The preserve form keeps
    // the path for the fill that follows.
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_save(cr);
    turnAboutMiddle(cr, kHalfTurn / 4);
    circlePath(cr, 0.3, 0.5, 0.07);
    cairo_restore(cr);
    cutFill(cr);
  });
  add("house", [](cairo_t* cr) {
    housePath(cr);
    cairo_stroke(cr);
    // The door reaches down to 0.64 + 0.24 = 0.88, the base line of the house.
    roundedRectPath(cr, 0.42, 0.64, 0.16, 0.24, 0.02);
    cairo_stroke(cr);
  });
  add("house.fill", [](cairo_t* cr) {
    housePath(cr);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The cut goes on to y = 0.92, below the walls' end at 0.88, so that the doorway also opens
    // through the stroke along the base.
    cairo_rectangle(cr, 0.41, 0.62, 0.18, 0.3);
    cutFill(cr);
  });
  add("briefcase.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.36, 0.14, 0.28, 0.2, 0.05);
    cairo_stroke(cr);
    // The body starts at 0.3 and covers the lower part of the handle, which reaches 0.34, so it
    // must be filled after the handle is stroked.
    roundedRectPath(cr, 0.06, 0.3, 0.88, 0.58, 0.09);
    cairo_fill(cr);
    segment(cr, 0.06, 0.54, 0.94, 0.54);
    cutStroke(cr, 0.7);
    // The clasp is painted after the seam is cut, so it lies across the gap as a solid piece.
    roundedRectPath(cr, 0.43, 0.48, 0.14, 0.12, 0.02);
    cairo_fill(cr);
  });
  add("bag.fill", [](cairo_t* cr) {
    // A shopping bag: the handle's loop over a solid bag.
    cairo_new_sub_path(cr);
    // The loop ends at y = 0.36, behind the bag's top edge at 0.34, so bag and handle join.
    cairo_arc(cr, 0.5, 0.36, 0.15, kHalfTurn, 2 * kHalfTurn);
    cairo_stroke(cr);
    polygon(cr, {{0.16, 0.34}, {0.84, 0.34}, {0.88, 0.9}, {0.12, 0.9}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The two holes sit under the loop's ends, at 0.5 - 0.15 and 0.5 + 0.15.
    for (const double x : {0.35, 0.65}) circlePath(cr, x, 0.46, 0.04);
    cutFill(cr);
  });
  add("cart.fill", [](cairo_t* cr) {
    // One open line makes the push handle, the sloping post and the lower rail; the basket is
    // filled over the post.
    cairo_move_to(cr, 0.06, 0.16);
    cairo_line_to(cr, 0.18, 0.16);
    cairo_line_to(cr, 0.3, 0.66);
    cairo_line_to(cr, 0.84, 0.66);
    cairo_stroke(cr);
    polygon(cr, {{0.22, 0.26}, {0.92, 0.26}, {0.84, 0.56}, {0.29, 0.56}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    circlePath(cr, 0.36, 0.82, 0.075);
    circlePath(cr, 0.76, 0.82, 0.075);
    cairo_fill(cr);
  });
  add("creditcard.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.06, 0.2, 0.88, 0.6, 0.09);
    cairo_fill(cr);
    // The stripe has the card's full width, so the cut splits the card into two solid parts.
    cairo_rectangle(cr, 0.06, 0.32, 0.88, 0.12);
    cutFill(cr);
    segment(cr, 0.18, 0.64, 0.42, 0.64);
    cutStroke(cr);
  });
  add("hammer.fill", [](cairo_t* cr) {
    cairo_save(cr);
    turnAboutMiddle(cr, kHalfTurn / 4);
    // Shrinks the hammer about the middle so that its turned head stays within the square. The
    // corner (0.16, 0.1) would otherwise land at y = -0.02; at 0.88 it lands near 0.04. The stroke
    // round the head gets thinner by the same factor.
    cairo_translate(cr, 0.5, 0.5);
    cairo_scale(cr, 0.88, 0.88);
    cairo_translate(cr, -0.5, -0.5);
    roundedRectPath(cr, 0.43, 0.3, 0.14, 0.62, 0.05);
    cairo_fill(cr);
    // The head: a striking face on the left, a tapering claw on the right.
    polygon(cr, {{0.16, 0.1}, {0.6, 0.1}, {0.88, 0.2}, {0.88, 0.24}, {0.6, 0.3}, {0.16, 0.3}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  });
  add("wrench.and.screwdriver.fill", [](cairo_t* cr) {
    // The wrench from the lower left up to its open jaw at the upper right.
    cairo_save(cr);
    turnAboutMiddle(cr, kHalfTurn / 4);
    cairo_save(cr);
    // An absolute width, as a fraction of the square: the shank is 0.13 thick whatever line the
    // caller asked for.
    cairo_set_line_width(cr, 0.13);
    segment(cr, 0.5, 0.3, 0.5, 0.86);
    cairo_stroke(cr);
    cairo_restore(cr);
    circlePath(cr, 0.5, 0.22, 0.16);
    cairo_fill(cr);
    // Cuts a slot of width 0.12 from above the round head down to its centre, which leaves the two
    // sides of the jaw.
    cairo_rectangle(cr, 0.44, 0.02, 0.12, 0.2);
    cutFill(cr);
    cairo_restore(cr);
    // The screwdriver across it, from its tip at the upper left to the handle at the lower right.
    cairo_save(cr);
    turnAboutMiddle(cr, -kHalfTurn / 4);
    roundedRectPath(cr, 0.4, 0.54, 0.2, 0.4, 0.07);
    // Clears a margin round the screwdriver before it is painted over the wrench. The handle's
    // outline is cut at 2.2 caller's lines and the shaft at 2.2 * 1.6 = 3.52, because cutStroke
    // multiplies the width already set.
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 2.2);
    cutStroke(cr);
    segment(cr, 0.5, 0.1, 0.5, 0.56);
    cutStroke(cr, 1.6);
    // The cut used up the handle's path, so it is built again to be filled.
    roundedRectPath(cr, 0.4, 0.54, 0.2, 0.4, 0.07);
    cairo_fill(cr);
    // The shaft has a fixed thickness too. Its width and flat cap last until the restore below.
    cairo_set_line_width(cr, 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    segment(cr, 0.5, 0.1, 0.5, 0.56);
    cairo_stroke(cr);
    cairo_restore(cr);
  });
  add("paintbrush", [](cairo_t* cr) { paintbrush(cr, false); });
  add("paintbrush.fill", [](cairo_t* cr) { paintbrush(cr, true); });
  add("pencil.and.outline", [](cairo_t* cr) {
    cairo_save(cr);
    // Moves the pencil up and to the right to leave room for the wave. pencilOutline saves and
    // restores inside this shift, so its stroke still follows it.
    cairo_translate(cr, 0.08, -0.1);
    pencilOutline(cr);
    cairo_restore(cr);
    // The outline the pencil has just drawn: a loose wave under it.
    cairo_move_to(cr, 0.1, 0.86);
    cairo_curve_to(cr, 0.24, 0.72, 0.32, 0.96, 0.46, 0.84);
    cairo_curve_to(cr, 0.58, 0.74, 0.7, 0.94, 0.9, 0.84);
    cairo_stroke(cr);
  });
  add("gamecontroller.fill", [](cairo_t* cr) {
    // The outline goes clockwise from the top left: over the right grip, along the underside at
    // 0.64, and back up round the left grip.
    cairo_move_to(cr, 0.26, 0.26);
    cairo_line_to(cr, 0.74, 0.26);
    cairo_curve_to(cr, 0.9, 0.26, 0.96, 0.5, 0.96, 0.66);
    cairo_curve_to(cr, 0.96, 0.8, 0.84, 0.86, 0.74, 0.74);
    cairo_line_to(cr, 0.66, 0.64);
    cairo_line_to(cr, 0.34, 0.64);
    cairo_line_to(cr, 0.26, 0.74);
    cairo_curve_to(cr, 0.16, 0.86, 0.04, 0.8, 0.04, 0.66);
    cairo_curve_to(cr, 0.04, 0.5, 0.1, 0.26, 0.26, 0.26);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The cross pad on the left, two buttons on the right.
    segment(cr, 0.2, 0.44, 0.36, 0.44);
    segment(cr, 0.28, 0.36, 0.28, 0.52);
    cutStroke(cr, 0.9);
    circlePath(cr, 0.7, 0.38, 0.045);
    circlePath(cr, 0.78, 0.48, 0.045);
    cutFill(cr);
  });
  add("headphones", [](cairo_t* cr) {
    cairo_new_sub_path(cr);
    // The band's right end continues from the arc, while the left leg needs its own move. The cups
    // are filled last and cover both ends at y = 0.64.
    cairo_arc(cr, 0.5, 0.56, 0.36, kHalfTurn, 2 * kHalfTurn);
    cairo_line_to(cr, 0.86, 0.64);
    cairo_move_to(cr, 0.14, 0.56);
    cairo_line_to(cr, 0.14, 0.64);
    cairo_stroke(cr);
    roundedRectPath(cr, 0.1, 0.52, 0.18, 0.36, 0.06);
    roundedRectPath(cr, 0.72, 0.52, 0.18, 0.36, 0.06);
    cairo_fill(cr);
  });
  add("film", [](cairo_t* cr) {
    filmFrame(cr);
    segment(cr, 0.3, 0.1, 0.3, 0.9);
    segment(cr, 0.7, 0.1, 0.7, 0.9);
    segment(cr, 0.3, 0.5, 0.7, 0.5);
    // The side bars at 0.5 meet the middle bar, so together they form one line across the whole
    // frame.
    for (const double y : {0.3, 0.5, 0.7}) {
      segment(cr, 0.12, y, 0.3, y);
      segment(cr, 0.7, y, 0.88, y);
    }
    cairo_stroke(cr);
  });
  add("film.fill", [](cairo_t* cr) {
    filmFrame(cr);
    cairo_fill(cr);
    // The perforations down both edges.
    for (const double y : {0.18, 0.35, 0.52, 0.69}) {
      cairo_rectangle(cr, 0.18, y, 0.07, 0.09);
      cairo_rectangle(cr, 0.75, y, 0.07, 0.09);
    }
    cutFill(cr);
  });
  add("camera.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.06, 0.28, 0.88, 0.58, 0.1);
    cairo_fill(cr);
    // The hump's base at 0.3 lies inside the body, which starts at 0.28, so the two merge into one
    // silhouette.
    polygon(cr, {{0.3, 0.3}, {0.37, 0.16}, {0.63, 0.16}, {0.7, 0.3}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Clearing radius 0.19 and refilling 0.11 leaves a clear ring 0.08 wide round the lens.
    circlePath(cr, 0.5, 0.57, 0.19);
    cutFill(cr);
    circlePath(cr, 0.5, 0.57, 0.11);
    cairo_fill(cr);
  });
  add("book.fill", [](cairo_t* cr) {
    // An open book: two solid pages bowing up from the spine.
    for (const double side : {-1.0, 1.0}) {
      cairo_move_to(cr, 0.5, 0.24);
      cairo_curve_to(cr, 0.5 + side * 0.14, 0.16, 0.5 + side * 0.3, 0.14, 0.5 + side * 0.44, 0.18);
      cairo_line_to(cr, 0.5 + side * 0.44, 0.8);
      cairo_curve_to(cr, 0.5 + side * 0.3, 0.76, 0.5 + side * 0.14, 0.78, 0.5, 0.86);
      cairo_close_path(cr);
    }
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The cut runs a little past both ends of the spine, so the pages separate completely.
    segment(cr, 0.5, 0.22, 0.5, 0.88);
    cutStroke(cr, 0.7);
  });
  add("graduationcap.fill", [](cairo_t* cr) {
    // The cap under the board, then the board cut clear of it, then the tassel.
    cairo_move_to(cr, 0.24, 0.46);
    cairo_line_to(cr, 0.24, 0.68);
    cairo_curve_to(cr, 0.36, 0.8, 0.64, 0.8, 0.76, 0.68);
    cairo_line_to(cr, 0.76, 0.46);
    cairo_close_path(cr);
    cairo_fill(cr);
    polygon(cr, {{0.5, 0.16}, {0.96, 0.38}, {0.5, 0.6}, {0.04, 0.38}});
    // The stroke is centred on the board's edge, so 1.1 line widths are cleared outside it. The
    // same amount is lost inside, and filling the rebuilt board puts that back.
    cutStroke(cr, 2.2);
    polygon(cr, {{0.5, 0.16}, {0.96, 0.38}, {0.5, 0.6}, {0.04, 0.38}});
    cairo_fill(cr);
    segment(cr, 0.86, 0.42, 0.86, 0.7);
    cairo_stroke(cr);
    circlePath(cr, 0.86, 0.74, 0.05);
    cairo_fill(cr);
  });
  add("globe", [](cairo_t* cr) {
    // Meridians and parallels, so it reads as the Earth rather than as a network's sphere.
    circlePath(cr, 0.5, 0.5, 0.42);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    // Squeezes a circle into a meridian with a half-width of 0.42 * 0.42, about 0.18. The restore
    // comes before the stroke; otherwise the pen would be squeezed as well and the line would vary
    // in width.
    cairo_scale(cr, 0.42, 1);
    circlePath(cr, 0, 0, 0.42);
    cairo_restore(cr);
    segment(cr, 0.5, 0.08, 0.5, 0.92);
    segment(cr, 0.08, 0.5, 0.92, 0.5);
    cairo_stroke(cr);
    for (const double y : {0.29, 0.71}) {
      // Half the chord of the ring at this height, by Pythagoras. At y = 0.29 it is the root of
      // 0.1764 - 0.0441, about 0.364, so the parallel runs from 0.136 to 0.864 and ends on the
      // ring.
      const double half = std::sqrt(0.42 * 0.42 - (y - 0.5) * (y - 0.5));
      segment(cr, 0.5 - half, y, 0.5 + half, y);
    }
    cairo_stroke(cr);
  });
  add("car.fill", [](cairo_t* cr) {
    polygon(cr, {{0.2, 0.46}, {0.3, 0.2}, {0.7, 0.2}, {0.8, 0.46}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    roundedRectPath(cr, 0.06, 0.42, 0.88, 0.3, 0.1);
    cairo_fill(cr);
    // The window is cut after the body is filled and ends at the body's top, y = 0.42.
    polygon(cr, {{0.28, 0.42}, {0.35, 0.27}, {0.65, 0.27}, {0.72, 0.42}});
    cutFill(cr);
    // Each wheel arch is cleared at radius 0.14 before the wheel is filled at 0.1, which leaves a
    // clear gap of 0.04. The order can't be swapped, as the cut would erase the wheel.
    for (const double x : {0.27, 0.73}) {
      circlePath(cr, x, 0.74, 0.14);
      cutFill(cr);
      circlePath(cr, x, 0.74, 0.1);
      cairo_fill(cr);
    }
    for (const double x : {0.16, 0.84}) circlePath(cr, x, 0.54, 0.045);
    cutFill(cr);
  });
  add("leaf.fill", [](cairo_t* cr) {
    cairo_move_to(cr, 0.2, 0.8);
    cairo_curve_to(cr, 0.1, 0.42, 0.38, 0.14, 0.88, 0.12);
    cairo_curve_to(cr, 0.88, 0.6, 0.6, 0.9, 0.2, 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The vein is cut first and the stem inked after it, so the stem stays whole where it runs
    // into the leaf.
    cairo_move_to(cr, 0.24, 0.76);
    cairo_curve_to(cr, 0.44, 0.52, 0.6, 0.38, 0.76, 0.26);
    cutStroke(cr, 0.8);
    segment(cr, 0.1, 0.9, 0.26, 0.74);
    cairo_stroke(cr);
  });
  add("flame.fill", [](cairo_t* cr) {
    cairo_move_to(cr, 0.5, 0.92);
    cairo_curve_to(cr, 0.28, 0.92, 0.16, 0.76, 0.18, 0.58);
    cairo_curve_to(cr, 0.2, 0.4, 0.36, 0.3, 0.44, 0.06);
    cairo_curve_to(cr, 0.62, 0.2, 0.84, 0.4, 0.82, 0.64);
    cairo_curve_to(cr, 0.8, 0.82, 0.68, 0.92, 0.5, 0.92);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The hotter tongue inside.
    cairo_move_to(cr, 0.5, 0.86);
    cairo_curve_to(cr, 0.4, 0.86, 0.34, 0.78, 0.36, 0.7);
    cairo_curve_to(cr, 0.38, 0.62, 0.46, 0.58, 0.5, 0.48);
    cairo_curve_to(cr, 0.58, 0.56, 0.66, 0.64, 0.64, 0.74);
    cairo_curve_to(cr, 0.62, 0.82, 0.58, 0.86, 0.5, 0.86);
    cairo_close_path(cr);
    cutFill(cr);
  });
  add("person.2.fill", [](cairo_t* cr) {
    // The one behind, then the one in front cut clear of it.
    circlePath(cr, 0.7, 0.3, 0.12);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.7, 0.8, 0.24, kHalfTurn, 2 * kHalfTurn);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Outlines the front figure over the one behind and clears 0.9 line widths on each side of
    // that outline. The new sub-path keeps a stray line from linking the head to the shoulders.
    circlePath(cr, 0.38, 0.36, 0.14);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.38, 0.9, 0.3, kHalfTurn, 2 * kHalfTurn);
    cairo_close_path(cr);
    cutStroke(cr, 1.8);
    // The figure is built again and filled, which restores the inner half of the cut and hides
    // what lay behind it.
    circlePath(cr, 0.38, 0.36, 0.14);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.38, 0.9, 0.3, kHalfTurn, 2 * kHalfTurn);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("clock.fill", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.5, 0.44);
    cairo_fill(cr);
    // One path bends at the centre, so both hands are cut in one stroke with a clean joint.
    cairo_move_to(cr, 0.5, 0.22);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, 0.7, 0.62);
    cutStroke(cr);
  });
  add("lock.fill", [](cairo_t* cr) {
    cairo_new_sub_path(cr);
    // Both legs of the shackle end at y = 0.46, just inside the body that starts at 0.44, and the
    // body is filled over them.
    cairo_arc(cr, 0.5, 0.38, 0.2, kHalfTurn, 2 * kHalfTurn);
    cairo_line_to(cr, 0.7, 0.46);
    cairo_move_to(cr, 0.3, 0.38);
    cairo_line_to(cr, 0.3, 0.46);
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.3);
    cairo_stroke(cr);
    cairo_restore(cr);
    roundedRectPath(cr, 0.18, 0.44, 0.64, 0.48, 0.08);
    cairo_fill(cr);
    // The keyhole.
    circlePath(cr, 0.5, 0.62, 0.06);
    // The slot is centred on the circle, 0.475 + 0.025 = 0.5, and starts at its middle. Both run
    // the same way round, so their overlap counts as inside and one cut takes out the whole
    // keyhole.
    cairo_rectangle(cr, 0.475, 0.62, 0.05, 0.14);
    cutFill(cr);
  });
  add("trash.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.38, 0.08, 0.24, 0.14, 0.04);
    cairo_stroke(cr);
    roundedRectPath(cr, 0.1, 0.18, 0.8, 0.1, 0.04);
    cairo_fill(cr);
    polygon(cr, {{0.2, 0.32}, {0.8, 0.32}, {0.74, 0.92}, {0.26, 0.92}});
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The grooves lean inward by 0.01 toward the bottom, following the tapering sides.
    segment(cr, 0.4, 0.44, 0.41, 0.8);
    segment(cr, 0.6, 0.44, 0.59, 0.8);
    cutStroke(cr, 0.8);
  });
  add("wand.and.stars", [](cairo_t* cr) {
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.3);
    segment(cr, 0.1, 0.9, 0.56, 0.44);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The wand's bright tip, set apart by a gap.
    segment(cr, 0.62, 0.38, 0.7, 0.3);
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.3);
    cairo_stroke(cr);
    cairo_restore(cr);
    sparkle(cr, 0.76, 0.62, 0.12);
    sparkle(cr, 0.4, 0.2, 0.11);
    sparkle(cr, 0.84, 0.14, 0.08);
  });
  add("doc.richtext", [](cairo_t* cr) {
    // A page with a picture set into its text.
    foldedPage(cr);
    cairo_stroke(cr);
    polygon(cr, {{0.32, 0.54}, {0.42, 0.36}, {0.52, 0.54}});
    cairo_fill(cr);
    // Two short lines stand beside the picture and two longer ones run below it, the last ending
    // early.
    segment(cr, 0.58, 0.4, 0.68, 0.4);
    segment(cr, 0.58, 0.52, 0.68, 0.52);
    segment(cr, 0.32, 0.66, 0.68, 0.66);
    segment(cr, 0.32, 0.78, 0.56, 0.78);
    cairo_stroke(cr);
  });
  add("lock.shield", [](cairo_t* cr) {
    shieldPath(cr);
    cairo_stroke(cr);
    shieldLock(cr, false);
  });
  add("lock.shield.fill", [](cairo_t* cr) {
    shieldPath(cr);
    // The stroke widens the solid shield by half a line, so it takes up the same outer size as the
    // outlined one.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    shieldLock(cr, true);
  });
  add("checkmark.circle.fill", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.5, 0.44);
    cairo_fill(cr);
    checkStrokes(cr);
    cutStroke(cr, 1.3);
  });
  add("checkmark.square.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.08, 0.08, 0.84, 0.84, 0.16);
    cairo_fill(cr);
    checkStrokes(cr);
    cutStroke(cr, 1.3);
  });
  add("square", [](cairo_t* cr) {
    roundedRectPath(cr, 0.1, 0.1, 0.8, 0.8, 0.16);
    cairo_stroke(cr);
  });
  add("exclamationmark.triangle.fill", [](cairo_t* cr) {
    polygon(cr, {{0.5, 0.1}, {0.92, 0.86}, {0.08, 0.86}});
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.4);
    // The heavier stroke pushes the edges out by 0.7 of a line. The restore returns the normal
    // width before the mark is cut, and the preserved path is still there to fill.
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_fill(cr);
    segment(cr, 0.5, 0.38, 0.5, 0.6);
    cutStroke(cr, 1.2);
    circlePath(cr, 0.5, 0.73, 0.055);
    cutFill(cr);
  });
  add("exclamationmark.triangle", [](cairo_t* cr) {
    polygon(cr, {{0.5, 0.1}, {0.92, 0.86}, {0.08, 0.86}});
    cairo_stroke(cr);
    segment(cr, 0.5, 0.38, 0.5, 0.6);
    cairo_stroke(cr);
    circlePath(cr, 0.5, 0.73, 0.055);
    cairo_fill(cr);
  });
  add("gearshape", [](cairo_t* cr) {
    gearPath(cr);
    // Strokes the teeth and the hole together; the fill rule plays no part in a stroke.
    cairo_stroke(cr);
  });
  add("gearshape.fill", [](cairo_t* cr) {
    gearPath(cr);
    // Leaves the hole open. The setting isn't undone here: the unit square's restore does that
    // when the drawing returns.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  });
  add("star", [](cairo_t* cr) {
    starPath(cr);
    cairo_stroke(cr);
  });
  add("star.fill", [](cairo_t* cr) {
    starPath(cr);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  });
  add("pencil", [](cairo_t* cr) { pencilOutline(cr); });
  add("heart.fill", [](cairo_t* cr) {
    cairo_move_to(cr, 0.5, 0.88);
    // Four curves mirror each other about x = 0.5, from the point at the bottom, over both lobes,
    // with the notch at (0.5, 0.26).
    cairo_curve_to(cr, 0.2, 0.66, 0.06, 0.5, 0.08, 0.34);
    cairo_curve_to(cr, 0.1, 0.18, 0.22, 0.12, 0.32, 0.12);
    cairo_curve_to(cr, 0.42, 0.12, 0.48, 0.18, 0.5, 0.26);
    cairo_curve_to(cr, 0.52, 0.18, 0.58, 0.12, 0.68, 0.12);
    cairo_curve_to(cr, 0.78, 0.12, 0.9, 0.18, 0.92, 0.34);
    cairo_curve_to(cr, 0.94, 0.5, 0.8, 0.66, 0.5, 0.88);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("cloud.fill", [](cairo_t* cr) {
    // The pieces overlap but all run clockwise, so the default winding rule fills their union
    // without holes.
    circlePath(cr, 0.34, 0.56, 0.19);
    circlePath(cr, 0.56, 0.44, 0.25);
    circlePath(cr, 0.76, 0.6, 0.16);
    roundedRectPath(cr, 0.1, 0.5, 0.82, 0.28, 0.14);
    cairo_fill(cr);
  });
  add("flag.fill", [](cairo_t* cr) {
    segment(cr, 0.2, 0.1, 0.2, 0.92);
    cairo_stroke(cr);
    // The top and bottom edges follow the same wave, 0.44 apart, and the closing side lies along
    // the pole at x = 0.2.
    cairo_move_to(cr, 0.2, 0.12);
    cairo_curve_to(cr, 0.42, 0.02, 0.6, 0.24, 0.86, 0.12);
    cairo_line_to(cr, 0.86, 0.56);
    cairo_curve_to(cr, 0.6, 0.68, 0.42, 0.46, 0.2, 0.56);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("airplane", [](cairo_t* cr) {
    // Seen from above, flying to the right.
    roundedRectPath(cr, 0.08, 0.45, 0.86, 0.1, 0.05);
    for (const double side : {-1.0, 1.0}) {
      polygon(cr, {{0.44, 0.5}, {0.32, 0.5 + side * 0.42}, {0.42, 0.5 + side * 0.42}, {0.66, 0.5}});
      polygon(cr, {{0.12, 0.5}, {0.08, 0.5 + side * 0.2}, {0.15, 0.5 + side * 0.2}, {0.26, 0.5}});
    }
    cairo_fill(cr);
  });
  add("info.circle", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.5, 0.42);
    cairo_stroke(cr);
    circlePath(cr, 0.5, 0.3, 0.06);
    cairo_fill(cr);
    // The letter's flag, stem and foot are lines of the caller's width; its dot was filled
    // separately above.
    cairo_move_to(cr, 0.42, 0.44);
    cairo_line_to(cr, 0.5, 0.44);
    cairo_line_to(cr, 0.5, 0.72);
    cairo_move_to(cr, 0.42, 0.72);
    cairo_line_to(cr, 0.58, 0.72);
    cairo_stroke(cr);
  });
  return table;
}

}  // namespace

// Builds a new map on each call, so the caller owns the result and may move the shapes out of it.
// drawings() does that once and keeps them.
std::map<std::string, Shape> objectDrawings() { return makeObjects(); }

}  // namespace platform::SymbolShapes
