/*
 * Turns field records and selectors into the short texts the browser pages show. A record becomes
 * up to two chips, or one line made from its selector when it has nothing readable. The functions
 * keep no state between calls; they read records through recordText, so odd or incomplete JSON
 * yields empty text rather than an exception.
 */
#include "app/browser_record/field_descriptions.h"

#include <QHash>
#include <QRegularExpression>
#include <QVariantList>

namespace tirva {

namespace {

constexpr int kChipLimit = 20;
constexpr int kLineLimit = 30;
constexpr qsizetype kMaxChips = 2;

const QString kFieldStandIn = QStringLiteral("[Field]");

// Shows the first id anywhere in the selector: "div > input#name_2.wide" becomes "#name_2".
QString selectorLine(const QString& selector) {
  static const QRegularExpression kId(QStringLiteral("#([a-zA-Z0-9_-]+)"));
  // A "#" with no id after it reads like any other selector.
  if (const QRegularExpressionMatch id = kId.match(selector); id.hasMatch())
    return u'#' + id.captured(1);
  return cutText(selector, kLineLimit);
}

// The first match wins. The pointer leads into `fields` and holds only while that list is alive
// and unchanged.
const Json* fieldWithSelector(const QList<Json>& fields, const QString& selector) {
  for (const Json& field : fields)
    if (recordText(field, "selector") == selector) return &field;
  return nullptr;
}

}  // namespace

QVariantMap FieldDescription::toVariant() const {
  QVariantList shown;
  for (const FieldChip& chip : chips)
    shown << QVariantMap{{QStringLiteral("kind"), chip.kind}, {QStringLiteral("text"), chip.text}};
  return {{QStringLiteral("chips"), shown}, {QStringLiteral("line"), line}};
}

// Gives a bare selector the shape of a discovered record, so the same functions can describe it.
// With its texts empty and the type SAVED it produces no chips and is shown by its selector.
Json savedSelectorRecord(const QString& selector) {
  return {{"selector", selector}, {"stableSelector", selector}, {"type", "SAVED"},
          {"label", ""},          {"placeholder", ""},          {"ngModel", ""}};
}

// The dots come on top of the limit: 25 characters at limit 20 give 23, while exactly 20 stay
// whole.
QString cutText(const QString& text, int limit) {
  return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

// A missing key and a value that is no string both give empty text; a caller that must tell absent
// from empty has to ask the record itself.
QString recordText(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  const auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<QString>() : QString();
}

FieldDescription describeDiscoveredField(const Json& record) {
  const QString type = recordText(record, "type");
  const QString inputType = recordText(record, "inputType");
  QList<FieldChip> chips;
  // The order of the calls below is the priority. Empty texts take no place: label, placeholder
  // and name all set show the first two, but with an empty placeholder the name moves up.
  const auto add = [&chips](const char* kind, const QString& text, bool always = false) {
    if (!text.isEmpty() && (always || chips.size() < kMaxChips))
      chips.append({QString::fromLatin1(kind), cutText(text, kChipLimit)});
  };
  add("label", recordText(record, "label"), true);
  add("placeholder", recordText(record, "placeholder"));
  add("currentText", recordText(record, "currentText"));
  add("name", recordText(record, "name"));
  add("model", recordText(record, "ngModel"));
  // The input type is added only where it says more: INPUT with "email" reads "INPUT:email",
  // TEXTAREA with "textarea" stays "TEXTAREA". SAVED is a marker and no element type, so it gets
  // no chip.
  if (type != QLatin1String("SAVED"))
    add("type",
        !inputType.isEmpty() && inputType != type.toLower() ? type + u':' + inputType : type);
  if (!chips.isEmpty()) return {chips, {}};
  return {{}, selectorLine(recordText(record, "selector"))};
}

// A selector that is not among the fields is shown cut, without being reduced to its id.
FieldDescription describePatientNameSlot(const QString& selector, const QList<Json>& fields) {
  if (const Json* field = fieldWithSelector(fields, selector))
    return describeDiscoveredField(*field);
  return {{}, cutText(selector, kLineLimit)};
}

QString patientNamePreview(const QList<std::optional<QString>>& nameSlotList,
                           const QString& separator, const QList<Json>& fields) {
  QStringList set;
  for (const std::optional<QString>& slot : nameSlotList)
    if (slot && !slot->isEmpty()) set << *slot;
  // No slot set gives an empty text; slots that are set but yield nothing give "No preview
  // available" below.
  if (set.isEmpty()) return {};
  QStringList parts;
  for (const QString& selector : set) {
    const Json* field = fieldWithSelector(fields, selector);
    QString part = kFieldStandIn;
    if (field) {
      if (field->contains("currentText"))
        part = recordText(*field, "currentText");
      else if (field->contains("placeholder"))
        part = recordText(*field, "placeholder");
    }
    // Empty parts are skipped so that separators do not double: "A", "" and "B" joined by a space
    // give "A B".
    if (!part.isEmpty() && part != QLatin1String("undefined")) parts << part;
  }
  return parts.isEmpty() ? QStringLiteral("No preview available") : parts.join(separator);
}

// The first source that knows the key wins: the two transcripts, the configured categories, then
// the built-in table. A configured name thus replaces the built-in one for the same key, and an
// unknown key is shown as it is.
QString mappingKeyDisplayName(const QString& key, const std::optional<CategoryList>& categories) {
  if (key == QLatin1String("transcript")) return QStringLiteral("Transcript");
  if (key == QLatin1String("temporaryTranscript")) return QStringLiteral("Temporary Transcript");
  if (categories)
    for (const CategoryConfiguration& category : *categories)
      if (category.categoryKey == key) return category.displayName;
  static const QHash<QString, QString> kBuiltIn{
      {QStringLiteral("history"), QStringLiteral("History (Anamnese)")},
      {QStringLiteral("findings"), QStringLiteral("Findings (Befund)")},
      {QStringLiteral("recommendation"), QStringLiteral("Recommendation (Empfehlung)")},
      {QStringLiteral("rezept"), QStringLiteral("Prescription (Rezept)")},
      {QStringLiteral("icd"), QStringLiteral("ICD Codes")},
      {QStringLiteral("ebmleistung"), QStringLiteral("EBM Billing Codes")},
      {QStringLiteral("privatleistung"), QStringLiteral("Private Billing Codes")},
      {QStringLiteral("therapy"), QStringLiteral("Therapy")},
      {QStringLiteral("ultrasound"), QStringLiteral("Ultrasound")},
      {QStringLiteral("op_indikation"), QStringLiteral("OP Indication")},
      {QStringLiteral("opIndikation"), QStringLiteral("OP Indication")},
      {QStringLiteral("roentgen"), QStringLiteral("X-Ray (Röntgen)")},
      {QStringLiteral("allergies"), QStringLiteral("Allergies")},
      {QStringLiteral("vorderabschnitt"), QStringLiteral("Vorderabschnitt")},
      {QStringLiteral("augenhintergrund"), QStringLiteral("Augenhintergrund")}};
  return kBuiltIn.value(key, key);
}

}  // namespace tirva
