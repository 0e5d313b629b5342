#pragma once

#include <string>
#include <string_view>

// The AppleScript texts sent to Notes. Lines are joined by one line feed, with none after the
// last. Every value placed in a string literal goes through `escaped`.
namespace NotesScriptCompose {

// Backslashes doubled first, then a backslash before each double quote; nothing else changes.
[[nodiscard]] std::string escaped(std::string_view value);

// Every note with its six fields (Notes' folders in order, "Recently Deleted" left out).
[[nodiscard]] std::string listScript();
[[nodiscard]] std::string detailScript(std::string_view noteID);
[[nodiscard]] std::string deleteScript(std::string_view noteID);
[[nodiscard]] std::string newNoteScript();
[[nodiscard]] std::string showNoteScript(std::string_view noteID);

// Write-back: a read-back before each write; the writes raise "locked" or "rich".
[[nodiscard]] std::string updateReadBackScript(std::string_view noteID);
[[nodiscard]] std::string updateWriteScript(std::string_view noteID, std::string_view html);
[[nodiscard]] std::string appendReadBackScript(std::string_view noteID);
[[nodiscard]] std::string appendWriteScript(std::string_view noteID, std::string_view html);

}  // namespace NotesScriptCompose
