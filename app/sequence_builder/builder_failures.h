#pragma once

#include "app/platform/base/errors.h"

#include <QString>

#include <exception>

namespace tirva {

// A request the builder cannot carry out as asked (shown as "Invalid argument(s): ...").
class BuilderArgumentError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The sequence is not in a state that allows the step (shown as "Bad state: ...").
class BuilderStateError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// How the builder's notes show a caught failure: argument failures (the builder's and the
// transformer's) as "Invalid argument(s): ", state failures as "Bad state: ", every other
// failure as "Exception: " followed by its message.
QString builderFailureText(const std::exception_ptr& failure);

}  // namespace tirva
