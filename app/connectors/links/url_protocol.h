#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ProgramRunner;

// The outcome of registering or querying the "tirva" URL protocol.
struct UrlProtocolStatus {
  bool registered = false;
  std::optional<QString> command;  // the open command written or found
  std::optional<QString> error;
};

// The per-user URL-protocol key, written with the system's registry tool "reg".
struct UrlProtocolRegistry {
  static inline const QString kTool = QStringLiteral("reg");
  static inline const QString kKey = QStringLiteral("HKCU\\Software\\Classes\\tirva");
  static inline const QString kCommandKey =
      QStringLiteral("HKCU\\Software\\Classes\\tirva\\shell\\open\\command");
  static inline const QString kDescription = QStringLiteral("URL:Tirva API Integration");
};

// `"<executable>" "%1"`: the operating system starts the executable with the link as its one
// argument.
QString urlProtocolOpenCommand(const QString& executablePath);

// Writes the three values in order; the first failing run ends it (what earlier runs wrote
// stays). Never throws.
QCoro::Task<UrlProtocolStatus> registerUrlProtocol(ProgramRunner& runner, QString executablePath);
// Registered only when the command key holds a command that passes the link ("%1"). Never
// throws.
QCoro::Task<UrlProtocolStatus> queryUrlProtocolRegistration(ProgramRunner& runner);

// The data of the first "REG_SZ" line of the tool's query output, trimmed; none when empty.
std::optional<QString> parseRegQueryValue(const QString& output);

}  // namespace tirva
