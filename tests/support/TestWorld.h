#pragma once

#include "platform/sim/Driver.h"

namespace platform {
class View;
}

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// A fresh temporary home, virtual time and an empty simulated desktop for each test.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& home() const { return home_; }
  std::string writeFile(const std::string& relativePath, const std::string& contents);
  std::string readFile(const std::string& path) const;
  // How often `fragment` stands in `text`, counting from the end of each find.
  static int occurrences(const std::string& text, const std::string& fragment);
  // For work delivered from a real thread (a folder watch): drains the main queue until `done`,
  // two real seconds at most, without moving the virtual clock. Answers whether `done` came true.
  bool runMainQueueUntil(const std::function<bool()>& done);
  // One left click, through the window server, at the middle of `view` as it shows on screen.
  void clickOn(const platform::View& view);
  // Starts another application and brings it in front, the program left behind.
  void bringOtherAppForward();

  sim::Driver driver;

 private:
  std::string home_;
  std::optional<pid_t> otherApp_;
  // The temporary-folder variables as they were before this test gave itself a private one.
  std::optional<std::string> savedTmpdir_;
  std::optional<std::string> savedRuntimeDir_;
};

}  // namespace testsupport
