#pragma once

#include "app/platform/base/errors.h"

namespace tirva {

// A stored configuration document (file or preference) has a value of the wrong type or a text
// that names no known value. Readers turn it into "not configured"; nothing repairs the input.
class ConfigFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

}  // namespace tirva
