#pragma once

#include "platform/sim/Driver.h"

#include <gtest/gtest.h>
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

  sim::Driver driver;

 private:
  std::string home_;
};

}  // namespace testsupport
