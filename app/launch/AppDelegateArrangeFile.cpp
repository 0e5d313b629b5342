// Requests a tester leaves in the diagnostics folder: looks, a mail count and test drags.

#include "app/launch/AppDelegate.h"

void AppDelegate::checkArrangeFile() {}
