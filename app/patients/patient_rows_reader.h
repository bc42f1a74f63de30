#pragma once

#include <QByteArray>
#include <QStringList>

namespace tirva {

// The id and ciphertext of every stored patient, in the answer's order.
struct StoredPatientRows {
  QStringList ids;
  QStringList ciphertexts;
};

// Reads "id" and "patientnumber" of every row of the import's download (a JSON array of
// objects) in one pass, without building the document of 20,000 rows. An answer that is no
// array has no rows. Throws DatabaseError for malformed JSON and for a row without both
// columns or whose patientnumber is not text.
StoredPatientRows readPatientRows(const QByteArray& answer);

}  // namespace tirva
