#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// Copies made by another application, and the clipboard history they leave: `copy TEXT`,
// `copy-secret TEXT` (marked concealed), `copy-image FILE` (PNG or TIFF), `copy-files PATH…`
// and `clipboard` (the history; with `panel`, `hotkey`, `commands`, `menu N` or `close`, the
// panel and the command rows as a person opens them). Each copy lets one poll of the watch pass
// before it finishes, as a person copying would.
void addClipboardCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate);
