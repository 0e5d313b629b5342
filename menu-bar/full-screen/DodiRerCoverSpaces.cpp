// The copies' visibility after a Space change, and positions for the log.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/SolidBarPause.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using Controller = DodiRerCoverController;

}  // namespace

std::string Controller::decimalText(double x) {
  std::string text = fmt::format("{}", x);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

