#pragma once

#include <string>

// Why a bar capture produced no set. The user-facing wording belongs to the notices that
// show it; `printed` is how the diagnostics log names it.
struct CaptureGap {
  enum class Kind { contentUnavailable, failed, notGranted, displayNotListed, barWindowNotListed };
  Kind kind = Kind::notGranted;
  std::string text;  // contentUnavailable: the service's error; failed: the step

  static CaptureGap contentUnavailable(std::string error) { return {Kind::contentUnavailable, std::move(error)}; }
  static CaptureGap failed(std::string step) { return {Kind::failed, std::move(step)}; }
  static CaptureGap notGranted() { return {Kind::notGranted, {}}; }
  static CaptureGap displayNotListed() { return {Kind::displayNotListed, {}}; }
  static CaptureGap barWindowNotListed() { return {Kind::barWindowNotListed, {}}; }

  // The variant's name, with its text in parentheses and quotes where it carries one:
  // failed("asSeen").
  std::string printed() const;
  friend bool operator==(const CaptureGap&, const CaptureGap&) = default;
};
