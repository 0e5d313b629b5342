#pragma once

#include "tools/quorvel/Console.h"

// The launchers' settings views, each in a window of its own: `sample apps-pane [FILE.png]`
// shows the app-folder editor over a sample store, `sample folders-pane [FILE.png]` the
// favourites card and the Full Disk Access row. Other `sample` words go to the command that
// was there before.
void addLauncherSettingsCommands(Console& console, Console::Output output);
