#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The values of the report e-mail to a patient as the consultation screen asks for it.
namespace tirva {

// The last report e-mail of a patient: its password (never empty), the address it went to
// (may be empty) and when (none when the stored time could not be read).
struct ReportEmailMeta {
  QString password;
  QString email;
  std::optional<QDateTime> sentAt;

  // The password and the address are left out: they are a secret and patient data.
  QString toString() const;
  bool operator==(const ReportEmailMeta&) const = default;
};

size_t qHash(const ReportEmailMeta& meta, size_t seed = 0);

// The doctor's answer of the report e-mail dialog: the trimmed address and the trimmed doctor
// name (may be empty).
struct ReportEmailRequest {
  QString email;
  QString doctorName;

  // The address is left out: it is patient data.
  QString toString() const;
  bool operator==(const ReportEmailRequest&) const = default;
};

size_t qHash(const ReportEmailRequest& request, size_t seed = 0);

// What the report e-mail dialog opens with.
struct ReportEmailDialogInputs {
  QString initialEmail;
  QStringList doctorNames;  // most recently used first
  std::optional<ReportEmailMeta> lastSent;
};

// The trimmed text is one whole address: "name@domain.tld" with a top-level domain of two or
// more letters.
bool isValidReportEmail(const QString& text);

// "DD.MM.YYYY HH:MM" in local time.
QString reportSentTimeText(const QDateTime& sentAt);

}  // namespace tirva
