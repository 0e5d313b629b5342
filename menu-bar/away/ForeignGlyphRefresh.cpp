/*
 * Drops stamps outside the window before counting, so a refused call adds no stamp and uses up no
 * budget.
 */
#include "menu-bar/away/ForeignGlyphRefresh.h"

ForeignGlyphRefresh::Spent ForeignGlyphRefresh::spend(double now, const std::vector<double>& recent) {
  Spent out;
  for (const double t : recent) {
    if (now >= t && now - t < kWindow) out.kept.push_back(t);
  }
  out.allowed = out.kept.size() < kLimit;
  if (out.allowed) out.kept.push_back(now);
  return out;
}
