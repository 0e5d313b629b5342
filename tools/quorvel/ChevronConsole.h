#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The console's view of the chevron: `chevron [right]` clicks it as the user would,
// `style list|floating|inmenu` picks how hidden icons show, and `rows` prints what the open
// rows panel, strip or menu lists; `panel rows [FILE.png]` opens the rows panel with a click on
// the chevron, lists it and pictures the screen. `manager` gives the running program's manager;
// `output` prints one line.
void addChevronCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
