#pragma once

#include <QString>

#include <exception>

namespace tirva {

// The symbolised frames of the place a caught error came from, innermost first, joined by " | ":
// our own errors keep the stack where they were raised; for others it is the handler's.
// "(no stack)" when there are none. Call it inside the handler.
QString errorStackText(const std::exception_ptr& error);

}  // namespace tirva
