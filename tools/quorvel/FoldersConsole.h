#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The Folders launcher: `panel folders [FILE.png]` clicks the Folders item as the user would and
// lists the panel's rows (and pictures the main display); `folders` lists the open panel's rows
// again, after keys moved through it. Other `panel` words go to the command that was there before.
void addFoldersCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate);
