#pragma once

#include "app/platform/system/machine_identity.h"

namespace tirva::test {

// A machine whose id and host name a test chooses; counts the id reads.
class FakeMachineIdentity final : public MachineIdentitySource {
public:
  explicit FakeMachineIdentity(std::optional<QString> id = QStringLiteral("machine-a"),
                               QString hostName = QStringLiteral("EMPFANG-PC"))
      : id_(std::move(id)), hostName_(std::move(hostName)) {}

  std::optional<QString> machineId() override {
    ++idReads;
    return id_;
  }
  QString hostName() override { return hostName_; }

  int idReads = 0;

private:
  std::optional<QString> id_;
  QString hostName_;
};

}  // namespace tirva::test
