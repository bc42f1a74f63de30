#pragma once

#include "native/desktop_sim/desktop_sim.h"
#include "native/uidrive/exports/uidrive_exports.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace uidrive::test {

// An export of uidrive_native, which the test program opens by file name once, as the
// application opens it, and binds by name.
void* exportAddress(const char* name);
template <typename Function>
Function exportOf(const char* name) {
  void* address = exportAddress(name);
  if (!address) throw std::runtime_error(std::string("no export ") + name);
  return reinterpret_cast<Function>(address);
}

// Tests of the loaded library over the process's simulated desktop (the one the library
// drives) on virtual time; the library is cleaned up before and after each test.
class ExportsTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  desktop_sim::Desktop& desktop = desktop_sim::shared();
};

}  // namespace uidrive::test
