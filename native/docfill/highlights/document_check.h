#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// What the check of a document against its letter template gives: the alignment of the
// current highlights to validate fills with, or the "fingerprint_mismatch" answer.
struct DocumentCheck {
  std::vector<std::int32_t> alignment;
  std::optional<std::string> mismatch;
};

// Proves that the document is the letter a fill was built for. Without `stretches` the
// current highlights must carry `expectedFingerprint`; with them the stretches must carry it,
// the current highlights must be an ordered sub-list of them and, unless the highlights are
// still all there, at least half of the stretches must still be placed with certainty.
DocumentCheck checkDocument(const std::vector<std::u16string>& current,
                            const std::vector<std::u16string>& stretches,
                            std::string_view expectedFingerprint);

}  // namespace docfill
