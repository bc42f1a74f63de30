/*
 * Translates between refusals or requests and the channel's text lines. Writing and reading share
 * kRefusalNames, so a name has the same meaning on both sides. Reading checks the size, then the
 * encoding, then the fixed words and last the link; a line that fits none of them comes back as
 * the default Kind::refused.
 */
#include "app/shell/deep_link_channel_request.h"

#include "app/core/outside_text.h"
#include "app/platform/base/log.h"

#include <QStringDecoder>

#include <utility>

namespace tirva {

namespace {

constexpr std::pair<DeepLinkRefusal, const char*> kRefusalNames[] = {
    {DeepLinkRefusal::tooLong, "tooLong"},
    {DeepLinkRefusal::characters, "characters"},
    {DeepLinkRefusal::unreadable, "unreadable"},
};

}  // namespace

QByteArray refusedLinkRequest(DeepLinkRefusal refusal) {
  for (const auto& [kind, name] : kRefusalNames) {
    if (kind == refusal) return QByteArray(kRefusedLinkRequest) + ' ' + name;
  }
  // A refusal without a row in the table gives the bare word, which the reader matches to nothing
  // and refuses.
  return QByteArray(kRefusedLinkRequest);
}

DeepLinkChannelRequest readDeepLinkChannelRequest(const QByteArray& line) {
  using Kind = DeepLinkChannelRequest::Kind;
  if (line.size() > kMaxDeepLinkLineBytes) {
    logWarning(QStringLiteral("DeepLinkChannel: Request refused: %1 bytes").arg(line.size()));
    return {};
  }
  // Stateless makes a character cut off at the end of the line an error. hasError is asked only
  // after the conversion to QString, which does the decoding.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString request = QString(utf8(line)).trimmed();
  if (utf8.hasError()) {
    logWarning(QStringLiteral("DeepLinkChannel: Request refused: not UTF-8"));
    return {};
  }
  if (request == QLatin1String(kShowWindowRequest)) return {Kind::showWindow, {}};
  for (const auto& [refusal, name] : kRefusalNames) {
    if (request.toUtf8() == refusedLinkRequest(refusal)) return {Kind::refusedLink, {}, refusal};
  }
  if (!isTirvaDeepLink(request)) {
    logWarning(
        QStringLiteral("DeepLinkChannel: Request refused: no link (%1 bytes)").arg(line.size()));
    return {};
  }
  // A program of this user's other than a later start may write what a start refuses.
  if (containsRefusedCharacter(request)) {
    logWarning(QStringLiteral("DeepLinkChannel: Link refused: a control, format or separator "
                              "character among its %1 bytes")
                   .arg(line.size()));
    // Returned as refusedLink and not as refused, so the line is still answered and the connection
    // stays open.
    return {Kind::refusedLink, {}, DeepLinkRefusal::characters};
  }
  return {Kind::link, request};
}

}  // namespace tirva
