#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// What the hosted database says about a user's ICD register: whether the user works
// row-strict, and the "icd" category's prompt with the register's block. A user who is not
// row-strict has no prompt.
struct IcdRegisterSource {
  bool rowStrict = false;
  std::optional<QString> prompt;

  bool operator==(const IcdRegisterSource&) const = default;
};

inline constexpr std::chrono::milliseconds kRegisterQueryLimit = std::chrono::seconds(10);

// Reads `users.icd_row_strict` and the user's "icd" row of `user_report_categories`. Never
// throws: a failure is logged and answers none.
QCoro::Task<std::optional<IcdRegisterSource>> readIcdRegisterSource(HostedClient& client,
                                                                    QString userId);

}  // namespace tirva
