/*
 * Names a gap for the log, adding the text in quotes for the two kinds that carry one; a value
 * outside the enumeration reads as notGranted.
 */
#include "menu-bar/capture/CaptureGap.h"

std::string CaptureGap::printed() const {
  switch (kind) {
    case Kind::contentUnavailable: return "contentUnavailable(\"" + text + "\")";
    case Kind::failed: return "failed(\"" + text + "\")";
    case Kind::notGranted: return "notGranted";
    case Kind::displayNotListed: return "displayNotListed";
    case Kind::barWindowNotListed: return "barWindowNotListed";
  }
  return "notGranted";
}
