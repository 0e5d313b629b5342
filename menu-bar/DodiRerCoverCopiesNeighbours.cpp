// What the copies ask of the neighbouring families (new displays, full-screen copies, colour
// matching). Each answers the plainest value that keeps a copy correct until its family lands.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerBarPicture.h"
#include "menu-bar/DodiRerCoverFill.h"
#include "platform/Clock.h"

