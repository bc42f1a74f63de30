/*
 * Holds the fixed texts of the update sources and the set of keys that field protection leaves
 * out.
 */
#include "app/recording/field_protection/field_protection_state.h"

#include "app/core/enum_table.h"

namespace tirva {

namespace {

constexpr EnumTable<FieldUpdateSource, 4> kSources{
    "FieldUpdateSource",
    {{{FieldUpdateSource::doctorTyping, "doctorTyping", "doctorTyping"},
      {FieldUpdateSource::voiceCorrection, "voiceCorrection", "voiceCorrection"},
      {FieldUpdateSource::aiAccept, "aiAccept", "aiAccept"},
      {FieldUpdateSource::system, "system", "system"}}}};

}  // namespace

QString fieldUpdateSourceText(FieldUpdateSource source) {
  return kSources.text(source);
}

// Built on the first call and kept until the program ends, so the reference stays valid. Both
// canLock() and setPendingAiVersion() consult it, so a key added here is refused by both.
const QSet<QString>& unprotectedFieldKeys() {
  static const QSet<QString> keys = {
      QStringLiteral("transcript"),           QStringLiteral("temporaryTranscript"),
      QStringLiteral("errorMessage"),         QStringLiteral("billing_messages"),
      QStringLiteral("ebm_billing_messages"), QStringLiteral("privat_billing_messages")};
  return keys;
}

}  // namespace tirva
