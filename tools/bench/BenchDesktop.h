#pragma once

#include "platform/sim/Driver.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

// What the benchmarks on the simulated desktop share: a temporary home, and the desktop on it.
namespace bench {

// A new empty folder under the temporary directory, named after the benchmark.
inline std::string makeHome(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("quorvel-" + name + "-bench-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// The simulated desktop in a temporary home, with one 1440 x 900 display at scale 2; the home
// goes with it.
struct Desktop {
  explicit Desktop(const std::string& name) : home(makeHome(name)) {
    sim::Driver::resetWorldForTesting(home);
    driver = std::make_unique<sim::Driver>();
    driver->addDisplay({0, 0, 1440, 900}, 2);
  }
  ~Desktop() {
    driver.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  std::string home;
  std::unique_ptr<sim::Driver> driver;
};

}  // namespace bench
