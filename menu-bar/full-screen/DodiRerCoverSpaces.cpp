// The copies' visibility after a Space change.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/SolidBarPause.h"

#include <algorithm>

namespace {

using Controller = DodiRerCoverController;

}  // namespace

