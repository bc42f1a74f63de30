#pragma once

#include <string>
#include <vector>

namespace docfill {

// The fingerprint of a list of highlight texts: 64 lower-case hexadecimal digits of the
// SHA-256 digest over one line per text, "<UTF-8 byte count>:<comparison form in UTF-8>\n".
// Empty when it cannot be computed (a text with an unpaired surrogate, a failing provider).
std::string stretchFingerprint(const std::vector<std::u16string>& stretches);

}  // namespace docfill
