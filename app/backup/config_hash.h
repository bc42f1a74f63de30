#pragma once

#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// The hash that tells whether a configuration changed since its last backup: SHA-256 (64
// lower-case hexadecimal digits) of the compact JSON of the document without its top-level
// "version" and "lastModified", every object's keys sorted (UTF-16 code-unit order). Arrays keep
// their order.
QString computeConfigHash(const Json& document);

}  // namespace tirva
