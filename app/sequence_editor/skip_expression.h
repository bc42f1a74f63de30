#pragma once

#include <QString>

#include <optional>

namespace tirva {

// The highest index a skip expression may pick ({icd[3]}): the editor refuses any higher.
inline constexpr int kMaxSkipExpressionIndex = 3;

// Why the skip expression (trimmed here) cannot be used, or nothing when it can: "{name}" or
// "{name[i]}" with one index from 0 to kMaxSkipExpressionIndex. An empty expression is refused
// only while skipping is switched on.
std::optional<QString> validateSkipExpression(const QString& expression, bool skipEnabled);

}  // namespace tirva
