/*
 * Makes the mock form that goes into a test bundle and the one-line texts that report on the
 * bundle and the patient. The functions share no state and work only on their arguments.
 */
#include "app/integrations/fhir_test_send_texts.h"

#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/shared/json_member_text.h"

namespace tirva {

PatientFormData fhirMockFormData(const QStringList& keys, const QString& text) {
  PatientFormData form;
  for (const QString& key : keys) {
    // This field holds a JSON array as text, so the code and description are serialised; the other
    // fields take the text as it is.
    if (key == QLatin1String("icd")) {
      const Json codes = Json::array({Json{{"code", "J06.9+G"}, {"description", text}}});
      form.icd = QString::fromStdString(codes.dump());
    } else if (key != QLatin1String("errorMessage") && key != QLatin1String("transcript") &&
               key != QLatin1String("temporaryTranscript")) {
      // The form with the field set comes back as the result, so it has to be assigned or the
      // field is lost.
      form = form.withField(key, text);
    }
  }
  return form;
}

// One Condition and two skipped billing fields give "1 resource(s) (Condition x1), 2 billing
// field(s) skipped".
QString describeFhirBundle(const FhirBundleBuild& build) {
  QString summary = QString::number(build.resourceCount()) + QStringLiteral(" resource(s)");
  if (!build.resourceCounts.isEmpty()) {
    QStringList parts;
    for (auto it = build.resourceCounts.cbegin(); it != build.resourceCounts.cend(); ++it)
      parts.append(it.key() + QStringLiteral(" x") + QString::number(it.value()));
    summary += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  if (build.skippedBillingCount > 0)
    summary += QStringLiteral(", ") + QString::number(build.skippedBillingCount) +
               QStringLiteral(" billing field(s) skipped");
  return summary;
}

QString formatFhirPatientName(const Json& patient) {
  QStringList names;
  QString family;
  if (patient.is_object()) {
    const auto name = patient.find("name");
    // Only the first name entry is used. The empty test must come before front(), which is
    // undefined on an empty array.
    if (name != patient.end() && name->is_array() && !name->empty() && name->front().is_object()) {
      const Json& first = name->front();
      family = jsonMemberText(first, "family").trimmed();
      const auto given = first.find("given");
      // Blank or non-text parts are skipped: family F, given names A, blank and B, born
      // 1980-01-01, give "F, A B *1980-01-01".
      if (given != first.end() && given->is_array())
        for (const Json& part : *given)
          if (part.is_string() && !part.get<QString>().trimmed().isEmpty())
            names.append(part.get<QString>().trimmed());
    }
  }
  QStringList head;
  if (!family.isEmpty()) head.append(family);
  if (!names.isEmpty()) head.append(names.join(QLatin1Char(' ')));
  QStringList parts;
  if (!head.isEmpty()) parts.append(head.join(QStringLiteral(", ")));
  const QString birth = jsonMemberText(patient, "birthDate").trimmed();
  if (!birth.isEmpty()) parts.append(QLatin1Char('*') + birth);
  return parts.isEmpty() ? QStringLiteral("(unnamed patient)") : parts.join(QLatin1Char(' '));
}

}  // namespace tirva
