/*
 * Builds a key-joining configuration from a delimiter; suffix mode, prefix and suffix stay off or
 * empty unless given.
 */
#pragma once

#include "app/automation/preprocessing_config.h"

namespace tirva::test {

inline JoinJsonKeysConfig join(const QString& delimiter, IcdSuffixMode mode = IcdSuffixMode::none,
                               const QString& prefix = {}, const QString& suffix = {}) {
  return {.delimiter = delimiter, .icdSuffixMode = mode, .prefix = prefix, .suffix = suffix};
}

}  // namespace tirva::test
