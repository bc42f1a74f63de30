// How one line that a later start wrote to the channel is read.
#include "app/shell/deep_link_channel_request.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using Kind = DeepLinkChannelRequest::Kind;

// One line as it arrives and what reading it must give. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits or underscores.
struct RequestCase {
  const char* name;
  QByteArray line;
  Kind kind;
  // Empty for a show request and for a refused line, so a refused line must hand no text back.
  QString link;
};

class DeepLinkChannelRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(DeepLinkChannelRequestTest, ReadsTheLine) {
  const RequestCase& c = GetParam();
  // Has to exist before the line is read, or it would miss what the reader logs.
  LogCapture logs;
  const DeepLinkChannelRequest request = readDeepLinkChannelRequest(c.line);
  EXPECT_EQ(request.kind, c.kind);
  EXPECT_EQ(request.link, c.link);
  // A refused line is logged by its length at most, never by its text.
  EXPECT_FALSE(logs.contains(QStringLiteral("patient_id")));
}

// The text before the digits is 25 bytes long, so the whole link comes to exactly
// kMaxDeepLinkBytes.
const QByteArray kLongestLink =
    "tirva://duria?patient_id=" + QByteArray(kMaxDeepLinkBytes - 25, '7');

// The ending newline does not count towards the limit: LongestLink passes with it, one more digit
// is refused. In NotUtf8, 0xC3 opens a two-byte sequence that the newline cannot complete.
INSTANTIATE_TEST_SUITE_P(
    Lines, DeepLinkChannelRequestTest,
    testing::Values(
        RequestCase{"Show", "show\n", Kind::showWindow, {}},
        RequestCase{"ShowWithCarriageReturn", "show\r\n", Kind::showWindow, {}},
        RequestCase{"LinkTrimmed", "  tirva://duria?patient_id=7 \r\n", Kind::link,
                    QStringLiteral("tirva://duria?patient_id=7")},
        RequestCase{"SchemeInAnyCase", "TIRVA://open?provider=duria&patient_id=7\n", Kind::link,
                    QStringLiteral("TIRVA://open?provider=duria&patient_id=7")},
        RequestCase{"LongestLink", kLongestLink + "\n", Kind::link,
                    QString::fromLatin1(kLongestLink)},
        RequestCase{"OneByteTooLong", kLongestLink + "7\n", Kind::refused, {}},
        RequestCase{"NotUtf8", "tirva://duria?patient_id=7&vorname=\xC3\n", Kind::refused, {}},
        RequestCase{"OtherScheme", "https://duria?patient_id=7\n", Kind::refused, {}},
        RequestCase{"ShowInOtherCase", "Show\n", Kind::refused, {}},
        RequestCase{"Empty", "\n", Kind::refused, {}}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tirva::test
