// The "HTML Format" document around a fragment, with its fixed offsets.
#include "native/uidrive/clipboard/cf_html.h"

#include <gtest/gtest.h>

namespace uidrive {
namespace {

// The tests compare the offsets in the header that buildCfHtml writes with the real places in the
// same document. Each case holds a fragment and the two end offsets, which grow with its length,
// while the start offsets are the same for all. One last test spells out a whole document.
struct OffsetCase {
  std::string fragment;
  std::size_t endHtml;
  std::size_t endFragment;
};

class CfHtmlOffsets : public ::testing::TestWithParam<OffsetCase> {};

// The number after `key` in the header.
std::size_t offset(const std::string& document, const std::string& key) {
  // Steps over the key and its colon and reads the ten digits behind them; stoul reads decimal by
  // default, so the leading zeros do no harm.
  const std::size_t at = document.find(key + ":");
  return std::stoul(document.substr(at + key.size() + 1, 10));
}

TEST_P(CfHtmlOffsets, PointAtTheirPlacesInTheDocument) {
  const std::string document = buildCfHtml(GetParam().fragment);
  // The five header lines take 13 + 22 + 20 + 26 + 24 = 105 bytes.
  EXPECT_EQ(offset(document, "StartHTML"), 105u);
  EXPECT_EQ(offset(document, "StartFragment"), 139u);
  EXPECT_EQ(offset(document, "EndFragment"), GetParam().endFragment);
  EXPECT_EQ(offset(document, "EndHTML"), GetParam().endHtml);
  EXPECT_EQ(document.size(), GetParam().endHtml);
  EXPECT_EQ(document.substr(105, 6), "<html>");
  EXPECT_EQ(document.substr(139, GetParam().fragment.size()), GetParam().fragment);
  EXPECT_EQ(document.substr(GetParam().endFragment, 18), "<!--EndFragment-->");
}

// EndFragment is 139 plus the fragment's bytes, and 34 bytes of closing text follow: 139 + 13 =
// 152 and 152 + 34 = 186.
INSTANTIATE_TEST_SUITE_P(Fragments, CfHtmlOffsets,
                         ::testing::Values(OffsetCase{"<b>Befund</b>", 186, 152},
                                           OffsetCase{"", 173, 139},
                                           // Bytes, not characters: "ä" is two.
                                           OffsetCase{"<p>Ärztin</p>", 187, 153}));

TEST(CfHtml, ATwelveByteFragmentGivesTheWholeDocument) {
  EXPECT_EQ(buildCfHtml("<b>Akte</b>!"),
            "Version:0.9\r\n"
            "StartHTML:0000000105\r\n"
            "EndHTML:0000000185\r\n"
            "StartFragment:0000000139\r\n"
            "EndFragment:0000000151\r\n"
            "<html><body>\r\n"
            "<!--StartFragment--><b>Akte</b>!<!--EndFragment-->\r\n"
            "</body></html>");
}

}  // namespace
}  // namespace uidrive
