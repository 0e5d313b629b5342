/*
 * Builds the table from symbol names to drawing functions and holds the path helpers those
 * drawings share. makeDrawings passes each drawing through inUnitSquare, so a call with a side and
 * a line width runs it on coordinates 0 to 1, and then merges in objectDrawings(). drawings()
 * builds the table on first use and returns the same one afterwards. Some helpers add to the
 * context's current path, while others paint it and leave it empty. Cuts erase what is already
 * painted, so the order of paint calls within a drawing matters.
 */
#include "platform/SymbolShapes.h"

#include <cairo.h>
#include <cmath>
#include <numbers>

namespace platform::SymbolShapes {
namespace {

constexpr double kPi = std::numbers::pi;

// A round badge at the top right, set apart from the drawing under it by a clear ring.
void badgeDot(cairo_t* cr, double x, double y, double r) {
  // The wider disc is erased first and the dot painted in its middle. With r = 0.12 the cleared
  // radius is 0.174, which leaves a ring 0.054 wide. Call this after the drawing beneath, since
  // later paint could fill the ring again.
  circlePath(cr, x, y, r * 1.45);
  cutFill(cr);
  circlePath(cr, x, y, r);
  cairo_fill(cr);
}

// Adds the path without painting it, so the outlined, filled and badged envelopes share one shape.
void envelopeBody(cairo_t* cr) { roundedRectPath(cr, 0.08, 0.22, 0.84, 0.58, 0.07); }

// An open line for stroking: inked on the outlined envelope, cut out of the filled one.
void envelopeFlap(cairo_t* cr) {
  cairo_move_to(cr, 0.1, 0.26);
  cairo_line_to(cr, 0.5, 0.56);
  cairo_line_to(cr, 0.9, 0.26);
}

// A curved arrow turning up to the left, as the reply actions show it; mirrored for forward.
void turnArrow(cairo_t* cr, bool mirrored, double headX) {
  cairo_save(cr);
  // Shifting by 1 and then flipping maps x to 1 - x, so a head tip at 0.08 lands at 0.92. The
  // restore at the end keeps the flip away from later drawing.
  if (mirrored) {
    cairo_translate(cr, 1, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_move_to(cr, headX, 0.4);
  cairo_line_to(cr, headX + 0.28, 0.14);
  cairo_line_to(cr, headX + 0.28, 0.66);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The shaft is half as heavy again as the caller's line. It starts at headX + 0.26, just inside
  // the head's back edge at headX + 0.28, so the two overlap and no gap shows.
  cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, headX + 0.26, 0.4);
  cairo_curve_to(cr, 0.66, 0.4, 0.9, 0.5, 0.9, 0.88);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Paints at once and leaves the path empty, so a slash can be laid over the eye afterwards.
void eyeOutline(cairo_t* cr) {
  cairo_move_to(cr, 0.06, 0.5);
  cairo_curve_to(cr, 0.3, 0.16, 0.7, 0.16, 0.94, 0.5);
  cairo_curve_to(cr, 0.7, 0.84, 0.3, 0.84, 0.06, 0.5);
  cairo_close_path(cr);
  cairo_stroke(cr);
  circlePath(cr, 0.5, 0.5, 0.13);
  cairo_fill(cr);
}

// A circle of two arrows chasing each other, open at the top left and the bottom right.
void circlingArrows(cairo_t* cr, double r) {
  // Each arc covers 0.75 pi, which leaves two gaps of 0.25 pi for the heads to reach into. The new
  // sub-path keeps cairo from joining an arc to an earlier point with a straight line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.5, 0.5, r, -kPi * 0.95, -kPi * 0.2);
  cairo_stroke(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.5, 0.5, r, kPi * 0.05, kPi * 0.8);
  cairo_stroke(cr);
  // Heads at the leading ends.
  const auto head = [&](double angle, double direction) {
    // (tx, ty) is the unit tangent at this angle and (nx, ny) the unit radius. The tip lies 0.16
    // along the tangent and the base spans 0.1 to either side of the arc. With direction 1 the
    // head points toward growing angles, the way cairo_arc runs.
    const double x = 0.5 + r * std::cos(angle);
    const double y = 0.5 + r * std::sin(angle);
    const double tx = -std::sin(angle) * direction;
    const double ty = std::cos(angle) * direction;
    const double nx = std::cos(angle);
    const double ny = std::sin(angle);
    cairo_move_to(cr, x + tx * 0.16, y + ty * 0.16);
    cairo_line_to(cr, x + nx * 0.1, y + ny * 0.1);
    cairo_line_to(cr, x - nx * 0.1, y - ny * 0.1);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  head(-kPi * 0.2, 1);
  head(kPi * 0.8, 1);
}

// A picture's frame with a sun and two hills in it; the filled form cuts them out of the sheet.
void landscape(cairo_t* cr, bool filled) {
  // The frame's path is built twice because both fill and stroke empty it, and the clip below
  // needs it again.
  roundedRectPath(cr, 0.08, 0.18, 0.84, 0.64, 0.1);
  if (filled) {
    cairo_fill(cr);
  } else {
    cairo_stroke(cr);
  }
  // The hills' base runs into the square corners (0.08, 0.82) and (0.92, 0.82), so the clip trims
  // it to the frame's rounded ones. Without the matching restore, later drawing would stay
  // confined to the frame.
  cairo_save(cr);
  roundedRectPath(cr, 0.08, 0.18, 0.84, 0.64, 0.1);
  cairo_clip(cr);
  // Sun and hills form one path, so a single call paints or cuts both.
  circlePath(cr, 0.68, 0.36, 0.075);
  cairo_move_to(cr, 0.08, 0.82);
  cairo_line_to(cr, 0.36, 0.5);
  cairo_line_to(cr, 0.56, 0.7);
  cairo_line_to(cr, 0.68, 0.58);
  cairo_line_to(cr, 0.92, 0.82);
  cairo_close_path(cr);
  if (filled) {
    cutFill(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// The drawings capture nothing: positions are fractions of the square, and the line width is read
// from the context, where the wrapper has set it.
std::map<std::string, Shape> makeDrawings() {
  std::map<std::string, Shape> table;
  const auto add = [&](const char* name, std::function<void(cairo_t*)> draw) {
    // emplace leaves an existing entry alone, so a name added twice keeps its first drawing and
    // the second is dropped silently.
    table.emplace(name, inUnitSquare(std::move(draw)));
  };

  // The handle ends at 0.14 + 0.16 = 0.3, the top of the body, so one stroke shows the pieces
  // joined.
  add("briefcase", [](cairo_t* cr) {
    roundedRectPath(cr, 0.08, 0.3, 0.84, 0.56, 0.08);
    roundedRectPath(cr, 0.36, 0.14, 0.28, 0.16, 0.05);
    segment(cr, 0.08, 0.54, 0.92, 0.54);
    cairo_stroke(cr);
  });
  add("person.crop.circle.fill", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.5, 0.44);
    cairo_fill(cr);
    // The shoulders are a circle reaching down to y = 1.25, so the clip keeps the cut within the
    // disc.
    cairo_save(cr);
    circlePath(cr, 0.5, 0.5, 0.44);
    cairo_clip(cr);
    circlePath(cr, 0.5, 0.4, 0.15);
    cutFill(cr);
    // The shoulders' top is at 0.95 - 0.3 = 0.65 and the head ends at 0.55, which leaves a solid
    // band of 0.1 between them.
    circlePath(cr, 0.5, 0.95, 0.3);
    cutFill(cr);
    cairo_restore(cr);
  });
  add("exclamationmark.arrow.circlepath", [](cairo_t* cr) {
    circlingArrows(cr, 0.38);
    segment(cr, 0.5, 0.34, 0.5, 0.54);
    cairo_stroke(cr);
    circlePath(cr, 0.5, 0.66, 0.05);
    cairo_fill(cr);
  });
  add("battery.100percent", [](cairo_t* cr) { batteryFull(cr); });
  add("text.quote", [](cairo_t* cr) {
    for (const double x : {0.16, 0.34}) {
      circlePath(cr, x, 0.3, 0.07);
      cairo_fill(cr);
      // The tail leaves the dot's right edge and curls down to the left, turning the dot into a
      // quotation mark.
      cairo_move_to(cr, x + 0.07, 0.3);
      cairo_curve_to(cr, x + 0.07, 0.4, x, 0.46, x - 0.06, 0.48);
      cairo_stroke(cr);
    }
    segment(cr, 0.54, 0.28, 0.9, 0.28);
    segment(cr, 0.1, 0.58, 0.9, 0.58);
    segment(cr, 0.1, 0.8, 0.66, 0.8);
    cairo_stroke(cr);
  });
  add("building.2.crop.circle", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.5, 0.43);
    cairo_stroke(cr);
    // The two blocks share the wall at x = 0.5 and both stand on y = 0.74.
    cairo_rectangle(cr, 0.3, 0.28, 0.2, 0.46);
    cairo_rectangle(cr, 0.5, 0.44, 0.18, 0.3);
    cairo_stroke(cr);
    for (const double y : {0.38, 0.5, 0.62}) {
      segment(cr, 0.36, y, 0.44, y);
    }
    cairo_stroke(cr);
  });
  add("link.badge.plus", [](cairo_t* cr) {
    // The links are laid out along a level axis and turned by 45 degrees. cairo_restore brings
    // back the transform but not the path, so the turned links are still there to be stroked.
    cairo_save(cr);
    cairo_translate(cr, 0.42, 0.44);
    cairo_rotate(cr, -kPi / 4);
    roundedRectPath(cr, -0.36, -0.1, 0.4, 0.2, 0.1);
    roundedRectPath(cr, -0.04, -0.1, 0.4, 0.2, 0.1);
    cairo_restore(cr);
    cairo_stroke(cr);
    // Clears a round patch of radius 0.2 over the links; the plus reaches 0.12 from its centre and
    // so stays clear of them.
    circlePath(cr, 0.78, 0.78, 0.2);
    cutFill(cr);
    segment(cr, 0.66, 0.78, 0.9, 0.78);
    segment(cr, 0.78, 0.66, 0.78, 0.9);
    cairo_stroke(cr);
  });
  add("bell.badge", [](cairo_t* cr) {
    bellOutline(cr);
    badgeDot(cr, 0.78, 0.2, 0.12);
  });
  add("switch.2", [](cairo_t* cr) {
    // The lower row mirrors the upper one, with its knob solid instead of open. Each track stops
    // 0.05 short of its knob's edge, for example 0.56 against 0.74 - 0.13 = 0.61.
    segment(cr, 0.1, 0.3, 0.56, 0.3);
    cairo_stroke(cr);
    circlePath(cr, 0.74, 0.3, 0.13);
    cairo_stroke(cr);
    circlePath(cr, 0.26, 0.7, 0.13);
    cairo_fill(cr);
    segment(cr, 0.44, 0.7, 0.9, 0.7);
    cairo_stroke(cr);
  });
  add("dock.rectangle", [](cairo_t* cr) {
    roundedRectPath(cr, 0.08, 0.14, 0.84, 0.72, 0.1);
    cairo_stroke(cr);
    roundedRectPath(cr, 0.22, 0.66, 0.56, 0.1, 0.04);
    cairo_fill(cr);
  });
  add("hand.point.up.left", [](cairo_t* cr) {
    cairo_save(cr);
    // Turns the whole hand about the middle of the square by -0.35 radians, roughly 20 degrees
    // anticlockwise with y pointing down.
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, -0.35);
    cairo_translate(cr, -0.5, -0.5);
    // The pointing finger, then the palm with the curled fingers' knuckles.
    roundedRectPath(cr, 0.28, 0.06, 0.14, 0.5, 0.07);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.28, 0.48);
    cairo_curve_to(cr, 0.14, 0.56, 0.2, 0.94, 0.5, 0.94);
    cairo_curve_to(cr, 0.74, 0.94, 0.82, 0.8, 0.82, 0.6);
    cairo_line_to(cr, 0.82, 0.46);
    cairo_stroke(cr);
    // Two upper half circles of radius 0.08 sit side by side, from 0.49 to 0.65 and from 0.65 to
    // 0.81.
    for (const double x : {0.49, 0.65}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + 0.08, 0.46, 0.08, kPi, 2 * kPi);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  });
  add("antenna.radiowaves.left.and.right", [](cairo_t* cr) {
    circlePath(cr, 0.5, 0.42, 0.07);
    cairo_fill(cr);
    segment(cr, 0.5, 0.48, 0.5, 0.92);
    cairo_stroke(cr);
    // Each radius gives two quarter arcs, one centred on the right and one on the left. Without
    // the new sub-paths a straight line would link them across the mast.
    for (const double r : {0.2, 0.36}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0.5, 0.42, r, -kPi / 4, kPi / 4);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0.5, 0.42, r, kPi * 3 / 4, kPi * 5 / 4);
    }
    cairo_stroke(cr);
  });
  add("doc.text.fill", [](cairo_t* cr) {
    foldedPage(cr);
    cairo_fill(cr);
    // Gathers the three text lines into one path, then cuts them from the solid page together.
    for (const double y : {0.45, 0.6, 0.75}) segment(cr, 0.32, y, 0.68, y);
    cutStroke(cr);
  });
  add("doc.plaintext", [](cairo_t* cr) {
    // A plain sheet with ragged lines, where the text document has a folded corner.
    roundedRectPath(cr, 0.2, 0.08, 0.6, 0.84, 0.08);
    cairo_stroke(cr);
    const double ends[] = {0.68, 0.6, 0.68, 0.5};
    // Rows stand at y = 0.26, 0.41, 0.56 and 0.71; the last ends at x = 0.5, like the short last
    // line of a paragraph.
    for (int i = 0; i < 4; ++i) segment(cr, 0.32, 0.26 + 0.15 * i, ends[i], 0.26 + 0.15 * i);
    cairo_stroke(cr);
  });
  add("computermouse", [](cairo_t* cr) {
    // The radius 0.22 is half the width 0.44, so both ends are full half circles.
    roundedRectPath(cr, 0.28, 0.08, 0.44, 0.84, 0.22);
    segment(cr, 0.5, 0.08, 0.5, 0.36);
    cairo_stroke(cr);
  });
  add("internaldrive", [](cairo_t* cr) {
    roundedRectPath(cr, 0.08, 0.3, 0.84, 0.4, 0.08);
    segment(cr, 0.08, 0.56, 0.92, 0.56);
    cairo_stroke(cr);
    circlePath(cr, 0.78, 0.43, 0.04);
    cairo_fill(cr);
  });
  add("arrowshape.turn.up.left", [](cairo_t* cr) { turnArrow(cr, false, 0.08); });
  add("arrowshape.turn.up.right", [](cairo_t* cr) { turnArrow(cr, true, 0.08); });
  add("arrowshape.turn.up.left.2", [](cairo_t* cr) {
    // A second head behind the arrow: the answer goes to everyone.
    cairo_move_to(cr, 0.3, 0.16);
    cairo_line_to(cr, 0.04, 0.4);
    cairo_line_to(cr, 0.3, 0.64);
    cairo_stroke(cr);
    turnArrow(cr, false, 0.2);
  });
  add("exclamationmark.octagon", [](cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
      // Starting an eighth of pi off the axis puts flat sides, not corners, at the top, bottom,
      // left and right. The first corner is near (0.90, 0.66).
      const double angle = kPi / 8 + i * kPi / 4;
      const double x = 0.5 + 0.43 * std::cos(angle);
      const double y = 0.5 + 0.43 * std::sin(angle);
      if (i == 0) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.3);
    segment(cr, 0.5, 0.26, 0.5, 0.56);
    cairo_stroke(cr);
    cairo_restore(cr);
    circlePath(cr, 0.5, 0.71, 0.06);
    cairo_fill(cr);
  });
  add("archivebox", [](cairo_t* cr) {
    roundedRectPath(cr, 0.08, 0.14, 0.84, 0.2, 0.04);
    // The box has three drawn sides; the lid's lower edge at y = 0.34 closes it.
    cairo_move_to(cr, 0.14, 0.34);
    cairo_line_to(cr, 0.14, 0.86);
    cairo_line_to(cr, 0.86, 0.86);
    cairo_line_to(cr, 0.86, 0.34);
    segment(cr, 0.38, 0.52, 0.62, 0.52);
    cairo_stroke(cr);
  });
  add("envelope", [](cairo_t* cr) {
    envelopeBody(cr);
    cairo_stroke(cr);
    envelopeFlap(cr);
    cairo_stroke(cr);
  });
  add("envelope.fill", [](cairo_t* cr) {
    envelopeBody(cr);
    cairo_fill(cr);
    envelopeFlap(cr);
    cutStroke(cr);
  });
  add("envelope.badge", [](cairo_t* cr) {
    // The envelope shrinks to 0.92 and moves down to make room for the badge. It is stroked under
    // that scale, so its line is 0.92 of the usual width too. The badge is drawn after the
    // restore, at full scale.
    cairo_save(cr);
    cairo_translate(cr, 0, 0.06);
    cairo_scale(cr, 0.92, 0.92);
    envelopeBody(cr);
    cairo_stroke(cr);
    envelopeFlap(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
    badgeDot(cr, 0.84, 0.2, 0.13);
  });
  add("envelope.open", [](cairo_t* cr) {
    cairo_move_to(cr, 0.08, 0.44);
    cairo_line_to(cr, 0.5, 0.1);
    cairo_line_to(cr, 0.92, 0.44);
    cairo_line_to(cr, 0.92, 0.88);
    cairo_line_to(cr, 0.08, 0.88);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.1, 0.46);
    cairo_line_to(cr, 0.5, 0.72);
    cairo_line_to(cr, 0.9, 0.46);
    cairo_stroke(cr);
  });
  add("eye.slash", [](cairo_t* cr) {
    eyeOutline(cr);
    // The slash is cut at three line widths and then inked at one, which leaves a clear line's
    // width on either side. The segment is added twice because the cut uses up the path.
    segment(cr, 0.14, 0.1, 0.86, 0.9);
    cutStroke(cr, 3);
    segment(cr, 0.14, 0.1, 0.86, 0.9);
    cairo_stroke(cr);
  });
  add("character.cursor.ibeam", [](cairo_t* cr) {
    segment(cr, 0.5, 0.18, 0.5, 0.82);
    cairo_move_to(cr, 0.3, 0.1);
    cairo_curve_to(cr, 0.42, 0.1, 0.5, 0.12, 0.5, 0.2);
    cairo_curve_to(cr, 0.5, 0.12, 0.58, 0.1, 0.7, 0.1);
    cairo_move_to(cr, 0.3, 0.9);
    cairo_curve_to(cr, 0.42, 0.9, 0.5, 0.88, 0.5, 0.8);
    cairo_curve_to(cr, 0.5, 0.88, 0.58, 0.9, 0.7, 0.9);
    segment(cr, 0.42, 0.5, 0.58, 0.5);
    cairo_stroke(cr);
  });
  add("terminal.fill", [](cairo_t* cr) {
    roundedRectPath(cr, 0.06, 0.14, 0.88, 0.72, 0.12);
    cairo_fill(cr);
    cairo_move_to(cr, 0.22, 0.34);
    cairo_line_to(cr, 0.36, 0.46);
    cairo_line_to(cr, 0.22, 0.58);
    segment(cr, 0.44, 0.62, 0.64, 0.62);
    cutStroke(cr);
  });
  add("doc.zipper", [](cairo_t* cr) {
    foldedPage(cr);
    cairo_stroke(cr);
    // The zip's teeth down the middle of the page.
    for (int i = 0; i < 4; ++i) {
      // Teeth alternate about x = 0.5: rows 0 and 2 lie to the left, rows 1 and 3 to the right.
      const double y = 0.2 + 0.1 * i;
      segment(cr, i % 2 == 0 ? 0.44 : 0.5, y, i % 2 == 0 ? 0.5 : 0.56, y);
    }
    cairo_stroke(cr);
    roundedRectPath(cr, 0.42, 0.6, 0.16, 0.2, 0.04);
    cairo_fill(cr);
  });
  add("hourglass", [](cairo_t* cr) {
    segment(cr, 0.24, 0.1, 0.76, 0.1);
    segment(cr, 0.24, 0.9, 0.76, 0.9);
    // Each side is two curves meeting at the waist, y = 0.5, where the glass narrows to 0.54 -
    // 0.46 = 0.08.
    cairo_move_to(cr, 0.3, 0.1);
    cairo_curve_to(cr, 0.3, 0.36, 0.46, 0.42, 0.46, 0.5);
    cairo_curve_to(cr, 0.46, 0.58, 0.3, 0.64, 0.3, 0.9);
    cairo_move_to(cr, 0.7, 0.1);
    cairo_curve_to(cr, 0.7, 0.36, 0.54, 0.42, 0.54, 0.5);
    cairo_curve_to(cr, 0.54, 0.58, 0.7, 0.64, 0.7, 0.9);
    cairo_stroke(cr);
    // The sand run through to the lower bulb.
    cairo_move_to(cr, 0.36, 0.86);
    cairo_curve_to(cr, 0.4, 0.72, 0.46, 0.7, 0.5, 0.68);
    cairo_curve_to(cr, 0.54, 0.7, 0.6, 0.72, 0.64, 0.86);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("photo", [](cairo_t* cr) { landscape(cr, false); });
  add("photo.fill", [](cairo_t* cr) { landscape(cr, true); });
  add("safari", [](cairo_t* cr) {
    // A compass: the ring and its needle, the north-east half solid, the other half open.
    circlePath(cr, 0.5, 0.5, 0.42);
    cairo_stroke(cr);
    // Dividing by the square root of 2 splits a diagonal length into equal x and y parts. The
    // solid tip is near (0.70, 0.30), and both halves share the base from about (0.44, 0.44) to
    // (0.56, 0.56).
    const double along = 0.28 / std::numbers::sqrt2;
    const double across = 0.08 / std::numbers::sqrt2;
    cairo_move_to(cr, 0.5 + along, 0.5 - along);
    cairo_line_to(cr, 0.5 + across, 0.5 + across);
    cairo_line_to(cr, 0.5 - across, 0.5 - across);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 0.5 - along, 0.5 + along);
    cairo_line_to(cr, 0.5 + across, 0.5 + across);
    cairo_line_to(cr, 0.5 - across, 0.5 - across);
    cairo_close_path(cr);
    cairo_stroke(cr);
  });
  add("square.and.arrow.down", [](cairo_t* cr) {
    // An open tray with an arrow coming down into it.
    cairo_move_to(cr, 0.32, 0.4);
    cairo_line_to(cr, 0.16, 0.4);
    cairo_line_to(cr, 0.16, 0.9);
    cairo_line_to(cr, 0.84, 0.9);
    cairo_line_to(cr, 0.84, 0.4);
    cairo_line_to(cr, 0.68, 0.4);
    segment(cr, 0.5, 0.08, 0.5, 0.64);
    cairo_move_to(cr, 0.34, 0.5);
    cairo_line_to(cr, 0.5, 0.66);
    cairo_line_to(cr, 0.66, 0.5);
    cairo_stroke(cr);
  });
  // The everyday objects live in a file of their own; a name drawn in both is a mistake.
  for (auto& [name, shape] : objectDrawings()) table.emplace(name, std::move(shape));
  // The merge above uses emplace as well, so for a name in both sets the drawing from this file
  // stays.
  return table;
}

}  // namespace

namespace {

// Draws in a unit square: coordinates 0...1, the stroke width kept at the caller's.
class UnitSquare {
 public:
  // Saves the context and scales it. `side` must not be zero, as cairo rejects a scale that can't
  // be inverted.
  UnitSquare(cairo_t* cr, double side, double line) : cr_(cr) {
    cairo_save(cr);
    cairo_scale(cr, side, side);
    cairo_set_line_width(cr, line / side);
  }
  // Undoes the scale, line width, caps and fill rule a drawing may have changed. The path isn't
  // part of the saved state, so a drawing should end with its path painted.
  ~UnitSquare() { cairo_restore(cr_); }
  // A copy would restore the same context a second time, so copying is ruled out.
  UnitSquare(const UnitSquare&) = delete;
  UnitSquare& operator=(const UnitSquare&) = delete;

 private:
  cairo_t* cr_;
};

}  // namespace

// Starts a new sub-path, so several segments can be gathered and stroked together.
void segment(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

void circlePath(cairo_t* cr, double x, double y, double r) {
  // Without this, cairo would draw a line from the current point to the circle's start.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Fills (or strokes) the current path as a cut through what is drawn already.
void cutFill(cairo_t* cr) {
  // CLEAR makes the covered pixels transparent, including any background already on the target.
  // The restore brings back the former operator, but the path is used up by the fill.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
}

void cutStroke(cairo_t* cr, double widthFactor) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // The factor applies to the line width in force, and the restore puts that width back.
  cairo_set_line_width(cr, cairo_get_line_width(cr) * widthFactor);
  cairo_stroke(cr);
  cairo_restore(cr);
}

Shape inUnitSquare(std::function<void(cairo_t*)> draw) {
  // The Shape owns the drawing and can be called repeatedly. The guard must have a name: an
  // unnamed one would be destroyed, and the scale undone, before draw runs.
  return [draw = std::move(draw)](cairo_t* cr, double side, double width) {
    const UnitSquare unit(cr, side, width);
    draw(cr);
  };
}

void foldedPage(cairo_t* cr) {
  // The fold takes 0.18 off both edges at the top right. The caller decides whether to stroke or
  // fill.
  cairo_move_to(cr, 0.22, 0.1);
  cairo_line_to(cr, 0.6, 0.1);
  cairo_line_to(cr, 0.78, 0.28);
  cairo_line_to(cr, 0.78, 0.9);
  cairo_line_to(cr, 0.22, 0.9);
  cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Four quarter arcs, clockwise from the top right; cairo joins each to the next with a straight
  // side. The radius should be at most half the shorter side, or the corners overlap.
  constexpr double q = kPi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -q, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, q);
  cairo_arc(cr, x + r, y + h - r, r, q, 2 * q);
  cairo_arc(cr, x + r, y + r, r, 2 * q, 3 * q);
  cairo_close_path(cr);
}

// Each coordinate is the side times a fraction: with a side of 1 they are the fractions exactly,
// so the unit-square drawings and the catalogue's drawings in points put the same pixels.
void bellOutline(cairo_t* cr, double side) {
  const double s = side;
  cairo_move_to(cr, s * 0.2, s * 0.74);
  cairo_line_to(cr, s * 0.27, s * 0.44);
  cairo_curve_to(cr, s * 0.27, s * 0.16, s * 0.73, s * 0.16, s * 0.73, s * 0.44);
  cairo_line_to(cr, s * 0.8, s * 0.74);
  cairo_close_path(cr);
  cairo_stroke(cr);
  // The lower half of a small circle under the bell's rim. The stroke before it emptied the path,
  // so the arc begins on its own.
  cairo_arc(cr, s * 0.5, s * 0.8, s * 0.09, 0, kPi);
  cairo_fill(cr);
}

void batteryFull(cairo_t* cr, double side) {
  const double s = side;
  roundedRectPath(cr, s * 0.08, s * 0.3, s * 0.74, s * 0.4, s * 0.08);
  cairo_stroke(cr);
  // The charge sits 0.06 inside the case's outline on each side, and the second rectangle is the
  // terminal, set 0.03 off the case.
  cairo_rectangle(cr, s * 0.14, s * 0.36, s * 0.62, s * 0.28);
  cairo_rectangle(cr, s * 0.85, s * 0.42, s * 0.07, s * 0.16);
  cairo_fill(cr);
}

const std::map<std::string, Shape>& drawings() {
  // Built on the first call, which C++ makes thread-safe for a local static. The map is
  // deliberately not deleted, so references to it stay valid even while other statics are being
  // destroyed at exit.
  static const auto* table = new std::map<std::string, Shape>(makeDrawings());
  return *table;
}

}  // namespace platform::SymbolShapes
