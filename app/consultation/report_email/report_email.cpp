#include "app/consultation/report_email/report_email.h"

#include "app/core/value_text.h"

#include <QHashFunctions>
#include <QRegularExpression>

namespace tirva {

QString ReportEmailMeta::toString() const {
  return ValueText(QStringLiteral("ReportEmailMeta"))
      .field(u"password", QStringLiteral("[redacted]"))
      .field(u"email", QStringLiteral("[redacted]"))
      .field(u"sentAt",
             sentAt ? std::optional(sentAt->toUTC().toString(Qt::ISODateWithMs)) : std::nullopt)
      .str();
}

size_t qHash(const ReportEmailMeta& meta, size_t seed) {
  return qHashMulti(seed, meta.password, meta.email,
                    meta.sentAt ? meta.sentAt->toMSecsSinceEpoch() : -1);
}

QString ReportEmailRequest::toString() const {
  return ValueText(QStringLiteral("ReportEmailRequest"))
      .field(u"email", QStringLiteral("[redacted]"))
      .field(u"doctorName", doctorName)
      .str();
}

size_t qHash(const ReportEmailRequest& request, size_t seed) {
  return qHashMulti(seed, request.email, request.doctorName);
}

bool isValidReportEmail(const QString& text) {
  static const QRegularExpression rule(
      QStringLiteral(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)"));
  return rule.match(text.trimmed()).hasMatch();
}

QString reportSentTimeText(const QDateTime& sentAt) {
  return sentAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace tirva
