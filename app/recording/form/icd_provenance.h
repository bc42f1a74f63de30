#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

// Which rule of the backend added an ICD code automatically ("ebm:" rules mark codes added for
// an EBM item).
struct IcdProvenance {
  QString source = QStringLiteral("validator");
  QString rule;

  auto fields() const { return std::tuple(field(u"source", source), field(u"rule", rule)); }
  friend size_t qHash(const IcdProvenance& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"IcdProvenance", *this); }
  bool operator==(const IcdProvenance&) const = default;
};

// Trimmed ICD code -> where it came from.
using IcdProvenanceMap = QMap<QString, IcdProvenance>;

// The cipher of the EBM item whose rule added `code` (trimmed), or none when no "ebm:" rule did.
std::optional<QString> ebmCipherOf(const IcdProvenanceMap& provenance, const QString& code);
// The code was added because of an EBM item; a private patient does not see such codes.
bool isEbmMappedCode(const IcdProvenanceMap& provenance, const QString& code);

// Reads the "icd_provenance" member of a backend message: an object, or a JSON text holding
// one. Members without a rule or with a non-object value are skipped. Nothing when the value
// is malformed (not an object, or a text that does not decode to one).
std::optional<IcdProvenanceMap> parseIcdProvenance(const Json& value);

// The observable ICD provenance of the open patient.
class IcdProvenanceNotifier : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  const IcdProvenanceMap& provenance() const { return provenance_; }

  // Replaces the whole map with the parsed value (an empty object empties it); a malformed
  // value is logged and leaves the map as it is.
  void apply(const Json& rawValue);
  void clear();
  // The doctor changed the code: it is no longer the one a rule added.
  void remove(const QString& code);

signals:
  void provenanceChanged();

private:
  IcdProvenanceMap provenance_;
};

}  // namespace tirva
