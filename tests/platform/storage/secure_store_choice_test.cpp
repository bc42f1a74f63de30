#include "app/platform/storage/secure_store_choice.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct StoreChoice {
  const char* name;
  OperatingSystem system;
  bool hasSessionBus;
  SecureStoreKind kind;
};

class SecureStoreChoiceTest : public ::testing::TestWithParam<StoreChoice> {};

// Windows and macOS always have their keyring, a session bus or not; elsewhere only the bus
// brings one, and secrets without a keyring live for the run.
TEST_P(SecureStoreChoiceTest, TheKeyringWhereverThereIsOne) {
  const StoreChoice& choice = GetParam();
  EXPECT_EQ(secureStoreKind(choice.system, choice.hasSessionBus), choice.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SecureStoreChoiceTest,
    ::testing::Values(
        StoreChoice{"Windows", OperatingSystem::windows, false, SecureStoreKind::keyring},
        StoreChoice{"WindowsWithABus", OperatingSystem::windows, true, SecureStoreKind::keyring},
        StoreChoice{"Mac", OperatingSystem::macos, false, SecureStoreKind::keyring},
        StoreChoice{"DesktopWithABus", OperatingSystem::otherDesktop, true,
                    SecureStoreKind::keyring},
        StoreChoice{"DesktopWithoutABus", OperatingSystem::otherDesktop, false,
                    SecureStoreKind::memory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentOperatingSystemTest, ThisBuildIsNeitherWindowsNorMac) {
  EXPECT_EQ(currentOperatingSystem(), OperatingSystem::otherDesktop);
}

}  // namespace
}  // namespace tirva
