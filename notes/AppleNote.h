#pragma once

#include "platform/Time.h"

#include <string>

// A note as the list shows it.
struct AppleNote {
  // Used unchanged to address the note in every script.
  std::string id{};
  // The note's name as Notes gives it; may be empty.
  std::string title{};
  // Empty for a password-protected note.
  std::string plaintext{};
  // Whole seconds, read in the current time zone.
  platform::Date modified = 0;
  std::string folder{};
  bool locked = false;

  bool operator==(const AppleNote&) const = default;
};
