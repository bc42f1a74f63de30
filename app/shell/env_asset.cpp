/*
 * Turns the bundled ".env" text into the hosted project's settings. parseEnvText skips lines it
 * cannot use, while loadEnvAsset throws, so settings that are returned have both values filled.
 */
#include "app/shell/env_asset.h"

#include <QFile>

namespace tirva {

QHash<QString, QString> parseEnvText(const QString& text) {
  QHash<QString, QString> values;
  for (const QString& rawLine : text.split(u'\n')) {
    // Trimming also drops the carriage return of Windows line ends.
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype equals = line.indexOf(u'=');
    // Skips a line without "=" (-1) and one without a key (0). The first "=" splits, so A=b=c
    // gives A the value "b=c".
    if (equals <= 0) continue;
    QString value = line.mid(equals + 1).trimmed();
    // The size check keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
      value = value.mid(1, value.size() - 2);
    }
    // A repeated key keeps its last value.
    values.insert(line.left(equals).trimmed(), value);
  }
  return values;
}

HostedProjectSettings loadEnvAsset(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw StartupAbortedError(QStringLiteral(
        "Startup aborted: bundled .env asset could not be read (StorageError). The installation "
        "is likely broken or quarantined - reinstalling the app is the fix."));
  }
  const QHash<QString, QString> values = parseEnvText(QString::fromUtf8(file.readAll()));
  for (const char* key : {"SUPABASE_URL", "SUPABASE_ANON_KEY"}) {
    // Catches a missing key as well as KEY= and KEY="".
    if (values.value(QString::fromLatin1(key)).isEmpty()) {
      throw StartupAbortedError(QStringLiteral("Startup aborted: bundled .env is missing ") +
                                QString::fromLatin1(key) +
                                QStringLiteral(" - broken or tampered installation."));
    }
  }
  return {values.value(QStringLiteral("SUPABASE_URL")),
          values.value(QStringLiteral("SUPABASE_ANON_KEY"))};
}

}  // namespace tirva
