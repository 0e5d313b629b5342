#include "platform/sim/Driver.h"

#include "platform/sim/SystemRoot.h"

namespace sim {

void Driver::setSystemRoot(std::optional<std::string> folder) { sim::setSystemRoot(std::move(folder)); }

std::string Driver::systemRoot() const { return sim::systemRoot(); }

std::optional<std::string> Driver::installApplication(const std::string& systemFolder, const std::string& name,
                                                      const std::optional<std::string>& identifier,
                                                      const std::optional<std::string>& category) {
  return installBundle(systemFolder, name, identifier, category);
}

void Driver::seedSampleApplications() { sim::seedSampleApplications(); }

}  // namespace sim
