#pragma once

// How hidden icons are listed; stored as its integer.
enum class HiddenIconsStyle { list = 0, stripInMenu = 1, floatingBar = 2 };
