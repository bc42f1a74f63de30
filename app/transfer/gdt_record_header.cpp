/*
 * Turns the header values into the opening fields in the order they are written; 8000, 8315, 8316
 * and 3000 are added even when empty.
 */
#include "app/transfer/gdt_record_header.h"

#include "app/transfer/gdt_date_of_birth.h"

namespace tirva {

namespace {

void appendIfSet(QList<GDTField>& fields, const char* field, const QString& value) {
  if (!value.isEmpty()) fields.append({QLatin1String(field), value});
}

}  // namespace

QList<GDTField> GdtRecordHeader::fields() const {
  QList<GDTField> fields{{QStringLiteral("8000"), recordType},
                         {QStringLiteral("8315"), receiverId},
                         {QStringLiteral("8316"), senderId}};
  appendIfSet(fields, "8402", identifier);
  fields.append({QStringLiteral("3000"), patientId});
  appendIfSet(fields, "3101", lastName);
  appendIfSet(fields, "3102", firstName);
  // The emptiness test sees the converted date, so the field is also left out when the conversion
  // gives an empty text.
  appendIfSet(fields, "3103", gdtDateOfBirth(dateOfBirth));
  return fields;
}

}  // namespace tirva
