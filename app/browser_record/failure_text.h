#pragma once

#include <QString>

#include <exception>

namespace tirva {

// A failure's text as the browser pages show it: our own messages read "Exception: <message>";
// the evaluation limit of the DevTools connection stays bare so it can be told apart.
QString browserFailureText(const std::exception_ptr& error);

}  // namespace tirva
