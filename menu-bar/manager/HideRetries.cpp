#include "menu-bar/manager/HideRetries.h"

#include "platform/Timer.h"

void HideRetries::dropRetryTimer() { platform::dropTimer(retryTimer_); }
