/*
 * Registers the link scheme for the current user and reads the registration back, both by running
 * the "reg" tool and judging its exit code and output. Nothing is kept between calls: the registry
 * is the only state. The command text built for writing holds the same "%1" that the query later
 * looks for.
 */
#include "app/connectors/links/url_protocol.h"

#include "app/platform/system/program_runner.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace tirva {

// Both parts are quoted so that a path with blanks and the link each stay one argument.
QString urlProtocolOpenCommand(const QString& executablePath) {
  return QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\"");
}

QCoro::Task<UrlProtocolStatus> registerUrlProtocol(ProgramRunner& runner, QString executablePath) {
  const QString command = urlProtocolOpenCommand(executablePath);
  // The command comes last, so a run that fails earlier has not written it. "/ve" sets the key's
  // default value and "/f" overwrites without asking, so registering again does not stop at a
  // prompt. Windows takes the key for a protocol through the value named "URL Protocol".
  const QList<QStringList> runs{
      {QStringLiteral("add"), UrlProtocolRegistry::kKey, QStringLiteral("/ve"),
       QStringLiteral("/d"), UrlProtocolRegistry::kDescription, QStringLiteral("/f")},
      {QStringLiteral("add"), UrlProtocolRegistry::kKey, QStringLiteral("/v"),
       QStringLiteral("URL Protocol"), QStringLiteral("/d"), QString(), QStringLiteral("/f")},
      {QStringLiteral("add"), UrlProtocolRegistry::kCommandKey, QStringLiteral("/ve"),
       QStringLiteral("/d"), command, QStringLiteral("/f")}};
  std::optional<QString> failure;
  for (const QStringList& arguments : runs) {
    try {
      const ProgramOutcome outcome = co_await runner.run(UrlProtocolRegistry::kTool, arguments);
      // An empty error output still sets `failure`, so a non-zero exit code ends the loop either
      // way.
      if (outcome.exitCode != 0) failure = outcome.standardError.trimmed();
    } catch (const ProgramStartError& error) {
      failure = error.message();
    }
    if (failure) co_return UrlProtocolStatus{false, std::nullopt, failure};
  }
  co_return UrlProtocolStatus{true, command, std::nullopt};
}

QCoro::Task<UrlProtocolStatus> queryUrlProtocolRegistration(ProgramRunner& runner) {
  ProgramOutcome outcome;
  std::optional<QString> failure;
  // A named list: GCC mishandles a braced list inside co_await.
  const QStringList arguments{QStringLiteral("query"), UrlProtocolRegistry::kCommandKey,
                              QStringLiteral("/ve")};
  try {
    outcome = co_await runner.run(UrlProtocolRegistry::kTool, arguments);
  } catch (const ProgramStartError& error) {
    failure = error.message();
  }
  if (failure) co_return UrlProtocolStatus{false, std::nullopt, failure};
  if (outcome.exitCode != 0) co_return UrlProtocolStatus{};  // no such key
  const std::optional<QString> command =
      parseRegQueryValue(outcome.standardOutput + QLatin1Char('\n') + outcome.standardError);
  co_return UrlProtocolStatus{command && command->contains(QLatin1String("%1")), command,
                              std::nullopt};
}

// A line such as (Default) REG_SZ "C:\a.exe" "%1" gives the text after the type. The value's name
// is not looked at, and a REG_EXPAND_SZ line does not match the marker.
std::optional<QString> parseRegQueryValue(const QString& output) {
  static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
  const QString marker = QStringLiteral("REG_SZ");
  for (const QString& line : output.split(lineBreak)) {
    const QString trimmed = line.trimmed();
    const qsizetype at = trimmed.indexOf(marker);
    if (at < 0) continue;
    const QString value = trimmed.mid(at + marker.size()).trimmed();
    if (value.isEmpty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace tirva
