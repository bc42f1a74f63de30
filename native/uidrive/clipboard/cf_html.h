#pragma once

#include <string>
#include <string_view>

namespace uidrive {

// The "HTML Format" document (CF_HTML) around a UTF-8 fragment: a header of four byte offsets,
// each ten decimal digits, then "<html><body>", the fragment between its two markers, and
// "</body></html>". StartHTML is always 105 and StartFragment 139; for a fragment of L bytes
// EndFragment is 139 + L and EndHTML, the document's length, 173 + L.
std::string buildCfHtml(std::string_view fragment);

}  // namespace uidrive
