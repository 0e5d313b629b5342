#include "menu-bar/manager/HideNotice.h"

#include "app/PermissionGuide.h"
#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "platform/ProcessInfo.h"

#include <unicode/uchar.h>

namespace {

// Read for every text: tests and the console switch the version while the program runs.
std::string screenRecordingSteps() {
  const bool macOS27 = platform::ProcessInfo::operatingSystemVersion().majorVersion >= 27;
  return PermissionGuide::steps(PermissionGuide::Page::screenRecording, macOS27);
}

constexpr std::string_view kOverflowShowing = "macOS is showing its own icon-overflow control next to Quorvel's.  ";

bool needsScreenRecording(const HideNotice& notice) {
  using Kind = HideNotice::Kind;
  switch (notice.kind) {
    case Kind::tightRefused: return notice.gap.isMissingGrant();
    case Kind::overflowShieldNeedsGrant:
    case Kind::photoHideNeedsGrant: return true;
    default: return false;
  }
}

}  // namespace

std::string_view HideNotice::kindName() const {
  switch (kind) {
    case Kind::coverRefused: return "coverRefused";
    case Kind::tightRefused: return "tightRefused";
    case Kind::tightOffKeptPacked: return "tightOffKeptPacked";
    case Kind::launchRestoreGaveUp: return "launchRestoreGaveUp";
    case Kind::overflowShieldGaveUp: return "overflowShieldGaveUp";
    case Kind::overflowShieldNeedsGrant: return "overflowShieldNeedsGrant";
    case Kind::photoHideNeedsGrant: return "photoHideNeedsGrant";
  }
  return "coverRefused";
}

std::string hideNoticeText(const HideNotice& notice) {
  using Kind = HideNotice::Kind;
  switch (notice.kind) {
    case Kind::coverRefused: return coverRefusalText(notice.refusal);
    case Kind::tightRefused:
      if (!notice.gap.isMissingGrant()) return tightCoverGapText(notice.gap);
      return "Tight Icon Spacing needs Screen Recording, and Quorvel does not have it.  " + screenRecordingSteps() +
             "  The icons are hidden either way; turning it on packs them together.";
    case Kind::tightOffKeptPacked:
      return "Tight Icon Spacing is off, but Quorvel could not swap the packed cover for the plain one: " +
             lowercasedFirst(coverRefusalText(notice.refusal)) +
             "  The icons stay hidden and stay packed.  Reveal the bar and hide it again to switch.";
    case Kind::launchRestoreGaveUp:
      return "Quorvel tried " + std::to_string(notice.attempts) +
             " times to hide the icons again after launching and could not.  Use the Hide row in the \u2039 dropdown "
             "to hide them now.";
    case Kind::overflowShieldGaveUp:
      return std::string(kOverflowShowing) + "Quorvel tried " + std::to_string(notice.attempts) +
             " times to cover it and could not.";
    case Kind::overflowShieldNeedsGrant:
      return std::string(kOverflowShowing) +
             "Quorvel could not cover it from the desktop picture alone, and covering it from a photograph of the "
             "menu bar needs Screen Recording.  " +
             screenRecordingSteps();
    case Kind::photoHideNeedsGrant:
      return "On a display without a notch, Quorvel hides icons by photographing the menu bar, so it needs Screen "
             "Recording.  " +
             screenRecordingSteps() + "  Then hide the icons again.";
  }
  return {};
}

std::string hideNoticeTitle(const HideNotice& notice) {
  using Kind = HideNotice::Kind;
  switch (notice.kind) {
    case Kind::coverRefused:
    case Kind::launchRestoreGaveUp: return "Icons Stayed Visible";
    case Kind::tightRefused:
      return notice.gap.isMissingGrant() ? "Screen Recording Needed" : "Icons Are Hidden, Not Packed";
    case Kind::tightOffKeptPacked: return "Icons Are Still Packed";
    case Kind::overflowShieldGaveUp:
    case Kind::overflowShieldNeedsGrant: return "Duplicate Control Showing";
    case Kind::photoHideNeedsGrant: return "Screen Recording Needed";
  }
  return {};
}

std::string hideNoticeConfirmButton(const HideNotice& notice) {
  return needsScreenRecording(notice) ? "Open Screen Recording Settings\u2026" : "OK";
}

HideNoticeAction hideNoticeAction(const HideNotice& notice) {
  return needsScreenRecording(notice) ? HideNoticeAction::openScreenRecordingSettings : HideNoticeAction::none;
}

std::string lowercasedFirst(const std::string& text) {
  if (text.empty() || text.starts_with("Quorvel")) return text;
  // The whole first character takes the full mapping; a broken first sequence is left as it is.
  const std::string first = UnicodeText::characterPrefix(text, 1);
  if (!text.starts_with(first)) return text;
  const std::u32string scalars = UnicodeText::scalars(first);
  if (scalars.empty() || !u_isupper(static_cast<UChar32>(scalars.front()))) return text;
  return TextCase::lower(first) + text.substr(first.size());
}
