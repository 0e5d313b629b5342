#include "notes/NotesScriptCompose.h"

#include <initializer_list>

namespace NotesScriptCompose {
namespace {

std::string joined(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (const std::string_view line : lines) {
    if (!out.empty()) out.push_back('\n');
    out.append(line);
  }
  return out;
}

constexpr std::string_view kTell = "tell application \"Notes\"";
constexpr std::string_view kEndTell = "end tell";
constexpr std::string_view kReturnCountPlainBody =
    "return ((count of attachments of n) as text) & (character id 31) & (plaintext of n) & (character id 31) & (body of n)";

std::string noteLine(std::string_view noteID) { return "set n to note id \"" + escaped(noteID) + "\""; }

}  // namespace

std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  std::string quoted;
  quoted.reserve(out.size());
  for (const char c : out) {
    if (c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

std::string listScript() {
  return joined({
      kTell,
      "set us to (character id 31)",
      "set rs to (character id 30)",
      "set out to \"\"",
      "repeat with f in folders",
      "try",
      "set fn to (name of f)",
      "if fn is not \"Recently Deleted\" then",
      "repeat with n in (notes of f)",
      "try",
      "if (password protected of n) then",
      "set pt to \"\"",
      "set lk to \"1\"",
      "else",
      "set pt to (plaintext of n)",
      "set lk to \"0\"",
      "end if",
      "set md to (modification date of n)",
      "set ds to ((year of md) as text) & \"-\" & (((month of md) as integer) as text) & \"-\" & ((day of md) as text) & "
      "\"-\" & ((hours of md) as text) & \"-\" & ((minutes of md) as text) & \"-\" & ((seconds of md) as text)",
      "set out to out & (id of n) & us & (name of n) & us & pt & us & ds & us & fn & us & lk & rs",
      "end try",
      "end repeat",
      "end if",
      "end try",
      "end repeat",
      "return out",
      kEndTell,
  });
}

std::string detailScript(std::string_view noteID) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then", "return \"\"", "end if",
                 kReturnCountPlainBody, kEndTell});
}

std::string deleteScript(std::string_view noteID) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then error \"locked\"", "delete n", kEndTell});
}

std::string newNoteScript() {
  return joined({kTell, "set n to make new note with properties {body:\"<div><br></div>\"}", "return (id of n)", kEndTell});
}

std::string showNoteScript(std::string_view noteID) {
  return joined({kTell, "activate", "show note id \"" + escaped(noteID) + "\"", kEndTell});
}

std::string updateReadBackScript(std::string_view noteID) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then", "return \"L\"", "end if",
                 kReturnCountPlainBody, kEndTell});
}

std::string updateWriteScript(std::string_view noteID, std::string_view html) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then error \"locked\"",
                 "if (count of attachments of n) > 0 then error \"rich\"", "set body of n to \"" + escaped(html) + "\"",
                 kEndTell});
}

std::string appendReadBackScript(std::string_view noteID) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then", "return \"L\"", "end if",
                 "return ((count of attachments of n) as text) & (character id 31) & (body of n)", kEndTell});
}

std::string appendWriteScript(std::string_view noteID, std::string_view html) {
  return joined({kTell, noteLine(noteID), "if (password protected of n) then error \"locked\"",
                 "if (count of attachments of n) > 0 then error \"rich\"",
                 "set body of n to ((body of n) & \"" + escaped(html) + "\")", kEndTell});
}

}  // namespace NotesScriptCompose
