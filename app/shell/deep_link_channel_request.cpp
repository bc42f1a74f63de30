#include "app/shell/deep_link_channel_request.h"

#include "app/platform/base/log.h"

#include <QStringDecoder>

namespace tirva {

DeepLinkChannelRequest readDeepLinkChannelRequest(const QByteArray& line) {
  using Kind = DeepLinkChannelRequest::Kind;
  if (line.size() > kMaxDeepLinkLineBytes) {
    logWarning(QStringLiteral("DeepLinkChannel: Request refused: %1 bytes").arg(line.size()));
    return {};
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString request = QString(utf8(line)).trimmed();
  if (utf8.hasError()) {
    logWarning(QStringLiteral("DeepLinkChannel: Request refused: not UTF-8"));
    return {};
  }
  if (request == QLatin1String(kShowWindowRequest)) return {Kind::showWindow, {}};
  if (!isTirvaDeepLink(request)) {
    logWarning(
        QStringLiteral("DeepLinkChannel: Request refused: no link (%1 bytes)").arg(line.size()));
    return {};
  }
  return {Kind::link, request};
}

}  // namespace tirva
