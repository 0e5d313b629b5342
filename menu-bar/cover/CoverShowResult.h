#pragma once

#include "menu-bar/cover/CoverRefusal.h"

#include <variant>

// The answer of a plain cover's show or re-plan: up over a stretch, or refused with a reason.
struct CoverShowResult {
  std::variant<CoverRegion, CoverRefusal> value;

  static CoverShowResult shown(CoverRegion region) { return {region}; }
  static CoverShowResult refused(CoverRefusal refusal) { return {std::move(refusal)}; }
  const CoverRegion* asShown() const { return std::get_if<CoverRegion>(&value); }
  const CoverRefusal* asRefused() const { return std::get_if<CoverRefusal>(&value); }
  friend bool operator==(const CoverShowResult&, const CoverShowResult&) = default;
};
