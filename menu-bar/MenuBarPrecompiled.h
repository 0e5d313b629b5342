// Precompiled for the menu-bar library: parsing the two controllers' headers is most of the
// cost of compiling a file that includes them.
#pragma once

#include "platform/StandardPrecompiled.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
