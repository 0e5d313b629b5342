// Precompiled for the menu-bar tests: the common test headers and the manager's test world.
#pragma once

#include "tests/support/TestPrecompiled.h"

#include "tests/menu-bar/manager/ManagerTestWorld.h"
