/*
 * Wraps an HTML fragment in the document that the clipboard's HTML format expects. The header
 * states byte offsets into the very document it begins, so its length is measured first with zeros
 * and the real numbers are written in a second pass.
 */
#include "native/uidrive/clipboard/cf_html.h"

#include <cstdio>

namespace uidrive {

namespace {

std::string header(std::size_t startHtml, std::size_t endHtml, std::size_t startFragment,
                   std::size_t endFragment) {
  // The finished header has 105 characters, so it fits with its terminator while each offset stays
  // within ten digits.
  char buffer[128];
  const int length =
      std::snprintf(buffer, sizeof buffer,
                    "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                    "EndFragment:%010zu\r\n",
                    startHtml, endHtml, startFragment, endFragment);
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string buildCfHtml(std::string_view fragment) {
  constexpr std::string_view kBefore = "<html><body>\r\n<!--StartFragment-->";
  constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body></html>";
  // Every number has ten digits, so the header's length does not depend on them.
  const std::size_t startHtml = header(0, 0, 0, 0).size();
  // Each offset builds on the one before. The 8 bytes of "<b>x</b>" start at 139 and end at 147,
  // and the document ends at 181.
  const std::size_t startFragment = startHtml + kBefore.size();
  const std::size_t endFragment = startFragment + fragment.size();
  const std::size_t endHtml = endFragment + kAfter.size();
  std::string document = header(startHtml, endHtml, startFragment, endFragment);
  document.append(kBefore).append(fragment).append(kAfter);
  return document;
}

}  // namespace uidrive
