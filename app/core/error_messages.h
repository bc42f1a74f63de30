#pragma once

#include "app/core/app_strings.h"

#include <QString>

#include <exception>

namespace tirva {

// One short, translated sentence for any caught error, for a toast, bar or dialog.
// Sorts by the error's type first; the word rules apply only to foreign exceptions.
QString localizedErrorMessage(const AppStrings& strings, const std::exception_ptr& error);

}  // namespace tirva
