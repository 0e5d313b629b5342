// The least forms of operations of the colour and copy families that the display changes call.
// Each answers neutrally until its family's real form replaces it.

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

