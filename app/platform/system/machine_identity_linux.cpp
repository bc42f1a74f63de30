/*
 * Reads the machine id from a file whose path is given at construction, and accepts it only in its
 * exact form. Nothing is cached: each request opens the file again, and a failure is logged and
 * answered with an empty result. The host name comes from Qt and does not depend on that file.
 */
#include "app/platform/system/machine_identity_linux.h"

#if !defined(_WIN32)

#include "app/platform/base/log.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace tirva {

FileMachineIdentitySource::FileMachineIdentitySource(QString machineIdPath)
    : machineIdPath_(std::move(machineIdPath)) {}

std::optional<QString> FileMachineIdentitySource::machineId() {
  QFile file(machineIdPath_);
  if (!file.open(QIODevice::ReadOnly)) {
    logWarning(QStringLiteral("[DEVICE_IDENTITY] Machine id not readable: ") + file.errorString());
    return std::nullopt;
  }
  // 32 lower-case hexadecimal digits and a line feed; anything else is not an id.
  const QString id = QString::fromLatin1(file.read(64)).trimmed();
  // `$` also matches before a final line feed, so without the trimming above an id would pass with
  // its line feed attached.
  static const QRegularExpression kMachineId(QStringLiteral("^[0-9a-f]{32}$"));
  if (!kMachineId.match(id).hasMatch()) {
    logWarning(QStringLiteral("[DEVICE_IDENTITY] Machine id file holds no id"));
    return std::nullopt;
  }
  return id;
}

QString FileMachineIdentitySource::hostName() {
  return QSysInfo::machineHostName();
}

std::unique_ptr<MachineIdentitySource> createPlatformMachineIdentitySource() {
  return std::make_unique<FileMachineIdentitySource>(QStringLiteral("/etc/machine-id"));
}

}  // namespace tirva

#endif
