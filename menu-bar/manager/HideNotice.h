#pragma once

#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/packed/TightCoverGap.h"

#include <string>
#include <string_view>

// What a notice's confirm button does.
enum class HideNoticeAction { none, openScreenRecordingSettings };

// A request about the bar that could not be met as asked. The manager raises one and carries
// on with its fall-back; the shell shows it once per kind.
struct HideNotice {
  enum class Kind {
    coverRefused,
    tightRefused,
    tightOffKeptPacked,
    launchRestoreGaveUp,
    overflowShieldGaveUp,
    overflowShieldNeedsGrant,
    photoHideNeedsGrant,
  };
  Kind kind = Kind::coverRefused;
  CoverRefusal refusal;  // coverRefused, tightOffKeptPacked
  TightCoverGap gap;     // tightRefused
  int attempts = 0;      // launchRestoreGaveUp, overflowShieldGaveUp

  static HideNotice coverRefused(CoverRefusal refusal) {
    HideNotice n = bare(Kind::coverRefused);
    n.refusal = std::move(refusal);
    return n;
  }
  static HideNotice tightRefused(TightCoverGap gap) {
    HideNotice n = bare(Kind::tightRefused);
    n.gap = std::move(gap);
    return n;
  }
  static HideNotice tightOffKeptPacked(CoverRefusal refusal) {
    HideNotice n = bare(Kind::tightOffKeptPacked);
    n.refusal = std::move(refusal);
    return n;
  }
  static HideNotice launchRestoreGaveUp(int attempts) { return withAttempts(Kind::launchRestoreGaveUp, attempts); }
  static HideNotice overflowShieldGaveUp(int attempts) { return withAttempts(Kind::overflowShieldGaveUp, attempts); }
  static HideNotice overflowShieldNeedsGrant() { return bare(Kind::overflowShieldNeedsGrant); }
  static HideNotice photoHideNeedsGrant() { return bare(Kind::photoHideNeedsGrant); }

  // The case name: it keys the shell's once-per-kind memory and follows "NOTICE " in the log.
  std::string_view kindName() const;

  friend bool operator==(const HideNotice&, const HideNotice&) = default;

 private:
  static HideNotice bare(Kind kind) {
    HideNotice n;
    n.kind = kind;
    return n;
  }
  static HideNotice withAttempts(Kind kind, int attempts) {
    HideNotice n = bare(kind);
    n.attempts = attempts;
    return n;
  }
};

// The body. Those that need Screen Recording say where to switch it on, for the macOS that is
// running now.
[[nodiscard]] std::string hideNoticeText(const HideNotice& notice);
[[nodiscard]] std::string hideNoticeTitle(const HideNotice& notice);
[[nodiscard]] std::string hideNoticeConfirmButton(const HideNotice& notice);
[[nodiscard]] HideNoticeAction hideNoticeAction(const HideNotice& notice);
// Every notice's second button.
inline constexpr std::string_view kHideNoticeLaterButton = "Later";

// Turns a sentence into a clause: lower-cases an upper-case first letter, except in the
// program's own name.
[[nodiscard]] std::string lowercasedFirst(const std::string& text);
