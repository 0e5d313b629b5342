/*
 * Registers one command that fetches the simulated keychain's items from the driver and prints a
 * line for each; words after its name are ignored.
 */
#include "tools/quorvel/KeychainConsole.h"

#include "platform/sim/Driver.h"

#include <string>
#include <vector>

void addKeychainCommands(Console& console, Console::Output output) {
  console.addCommand("keychain", "keychain", "list the login keychain's items (lengths only, never secrets)",
                     [output](const std::vector<std::string>&, Console::Done done) {
                       const auto items = sim::Driver().keychainItems();
                       if (items.empty()) output("keychain: no items");
                       for (const sim::KeychainItem& item : items) {
                         // Takes just the size of `data`. The bytes themselves must stay out of
                         // this line, as they are the secret.
                         output("keychain: " + item.service + " / " + item.account + ": secret of " +
                                std::to_string(item.data.size()) + " bytes");
                       }
                       done();
                     });
}
