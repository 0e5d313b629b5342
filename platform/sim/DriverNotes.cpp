#include "platform/sim/Driver.h"

#include "platform/Clock.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"

namespace sim {

std::string Driver::addNote(const std::string& bodyHtml, platform::Date modified, const std::string& folder) {
  return NotesWorld::shared().addNote(folder, bodyHtml, modified);
}

bool Driver::setNoteLocked(const std::string& id, bool locked) {
  SimNote* note = NotesWorld::shared().note(id);
  if (note == nullptr) return false;
  note->passwordProtected = locked;
  return true;
}

bool Driver::setNoteAttachments(const std::string& id, int count) {
  SimNote* note = NotesWorld::shared().note(id);
  if (note == nullptr) return false;
  note->attachments = count;
  return true;
}

bool Driver::editNoteInNotes(const std::string& id, const std::string& bodyHtml) {
  NotesWorld& notes = NotesWorld::shared();
  SimNote* note = notes.note(id);
  if (note == nullptr) return false;
  notes.setBody(*note, bodyHtml);
  note->modified = platform::Clock::now();
  return true;
}

void Driver::setNotesAutomation(AutomationConsent consent) {
  ScriptWorld::shared().setConsent(NotesWorld::kBundleIdentifier, consent);
}

void Driver::answerNotesAutomation(bool grants, double afterSeconds) {
  ScriptWorld::shared().setAnswer(NotesWorld::kBundleIdentifier, AutomationAnswer{grants, afterSeconds});
}

void Driver::startNotes() { NotesWorld::shared().start(); }

void Driver::stopNotes() { NotesWorld::shared().stop(); }

void Driver::setNotesLaunchDelay(std::optional<double> seconds) { NotesWorld::shared().launchDelay = seconds; }

void Driver::setNotesNbspAsSpace(bool on) { NotesWorld::shared().nbspAsSpace = on; }

void Driver::beforeEachScript(std::function<void(const std::string& source)> hook) {
  ScriptWorld::shared().setBeforeRunHook(std::move(hook));
}

NotesWorld& Driver::notesWorld() { return NotesWorld::shared(); }

ScriptWorld& Driver::scriptWorld() { return ScriptWorld::shared(); }

}  // namespace sim
