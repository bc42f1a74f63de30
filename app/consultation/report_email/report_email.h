#pragma once

#include "app/core/value_record.h"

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

  auto fields() const {
    return std::tuple(field(u"password", password, printRedacted),
                      field(u"email", email, printRedacted),
                      field(u"sentAt", sentAt, [](const std::optional<QDateTime>& at) {
                        return valueText(at ? std::optional(at->toUTC().toString(Qt::ISODateWithMs))
                                            : std::nullopt);
                      }));
  }
  friend size_t qHash(const ReportEmailMeta& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // The password and the address are left out: they are a secret and patient data.
  QString toString() const { return recordText(u"ReportEmailMeta", *this); }
  bool operator==(const ReportEmailMeta&) const = default;
};

// The doctor's answer of the report e-mail dialog: the trimmed address and the trimmed doctor
// name (may be empty).
struct ReportEmailRequest {
  QString email;
  QString doctorName;

  auto fields() const {
    return std::tuple(field(u"email", email, printRedacted), field(u"doctorName", doctorName));
  }
  friend size_t qHash(const ReportEmailRequest& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // The address is left out: it is patient data.
  QString toString() const { return recordText(u"ReportEmailRequest", *this); }
  bool operator==(const ReportEmailRequest&) const = default;
};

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
