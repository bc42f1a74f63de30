#pragma once

#include "app/transfer/gdt_field.h"

#include <QList>
#include <QString>

namespace tirva {

// The first lines of every GDT-style record: record type (8000), receiver (8315), sender
// (8316), the identifier field 8402, the patient id (3000), last and first name (3101, 3102)
// and the date of birth (3103). The identifier, the names and the date are left out when
// empty.
struct GdtRecordHeader {
  QString recordType;
  QString receiverId;
  QString senderId;
  QString identifier;
  QString patientId;
  QString lastName;
  QString firstName;
  QString dateOfBirth;  // as stored; written by gdtDateOfBirth, whose failures fail the export

  QList<GDTField> fields() const;
};

}  // namespace tirva
