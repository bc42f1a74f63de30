#pragma once

#include <QString>
#include <QStringList>

// The four configuration types that are backed up, restored and proposed, by their stored texts.
namespace tirva::config_type {

inline const QString kNative = QStringLiteral("native");
inline const QString kFileTransfer = QStringLiteral("file_transfer");
inline const QString kApiIntegration = QStringLiteral("api_integration");
inline const QString kCdp = QStringLiteral("cdp");

// In the order of the start-up backup.
inline QStringList all() {
  return {kNative, kFileTransfer, kApiIntegration, kCdp};
}

// The key of the type's section in its document; none for "native", whose document is the
// whole setup.
inline QString sectionKey(const QString& type) {
  if (type == kFileTransfer) return QStringLiteral("fileTransferConfig");
  if (type == kApiIntegration) return QStringLiteral("apiIntegrationConfig");
  if (type == kCdp) return QStringLiteral("cdpConfig");
  return {};
}

}  // namespace tirva::config_type
