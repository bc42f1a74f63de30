// PatientFormService::applyServerUpdate: how a backend message reaches the form.
#include "app/platform/base/log.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/form/template_markers.h"
#include "app/recording/messages/session_protocol.h"

#include <QMap>

#include <array>
#include <utility>

namespace tirva {

namespace {

// Message key -> form key while the user's categories are not loaded.
constexpr std::array<std::pair<const char*, const char*>, 16> kDefaultServerFieldMap{{
    {"history", "history"},
    {"findings", "findings"},
    {"procedures", "procedures"},
    {"recommendation", "recommendation"},
    {"diagnosis", "diagnosis"},
    {"rezept", "rezept"},
    {"icd", "icd"},
    {"ebmleistung", "ebmleistung"},
    {"privatleistung", "privatleistung"},
    {"therapy", "therapy"},
    {"ultrasound", "ultrasound"},
    {"op_indikation", "opIndikation"},
    {"roentgen", "roentgen"},
    {"allergies", "allergies"},
    {"vorderabschnitt", "vorderabschnitt"},
    {"augenhintergrund", "augenhintergrund"},
}};

const std::array<const char*, 3> kBillingMessageKeys{"billing_messages", "ebm_billing_messages",
                                                     "privat_billing_messages"};

bool isCodeField(const QString& key) {
  return key == QLatin1String("icd") || key == QLatin1String("ebmleistung") ||
         key == QLatin1String("privatleistung");
}

// errorMessage is a form text too, but a category of that name goes to the custom texts and so
// cannot overwrite the error shown.
bool isStandardField(const QString& key) {
  return key != QLatin1String("errorMessage") && findFormText(key) != nullptr;
}

QString fieldText(const Json& data, const char* key, const QString& formKey) {
  const QString text = memberText(data, key);
  return isCodeField(formKey) ? normalizeCodeField(text) : text;
}

// Form key -> text, in the order found; custom keys apart.
struct Updates {
  // Only keys that findFormText knows may go in here: the merge in applyServerUpdate dereferences
  // its result without a check.
  QMap<QString, QString> fields;
  QMap<QString, QString> custom;

  // Removes the key from both maps, so a held-back text cannot still arrive through the other one.
  // Where both have the key, the form text wins.
  std::optional<QString> take(const QString& key) {
    if (fields.contains(key)) {
      custom.remove(key);
      return fields.take(key);
    }
    if (custom.contains(key)) return custom.take(key);
    return std::nullopt;
  }
  std::optional<QString> value(const QString& key) const {
    if (fields.contains(key)) return fields.value(key);
    if (custom.contains(key)) return custom.value(key);
    return std::nullopt;
  }
};

// Without a category list the fixed map decides, so op_indikation lands on opIndikation. With a
// list, only the listed keys are read, and each text goes to fields or custom depending on whether
// the form has a text of that name.
void collectCategoryFields(const Json& data, const std::optional<QStringList>& categoryKeys,
                           Updates& updates) {
  if (!categoryKeys) {
    for (const auto& [messageKey, formKey] : kDefaultServerFieldMap) {
      if (data.contains(messageKey))
        updates.fields[QString::fromLatin1(formKey)] =
            fieldText(data, messageKey, QString::fromLatin1(formKey));
    }
    return;
  }
  for (const QString& key : *categoryKeys) {
    const std::string name = key.toStdString();
    if (data.contains(name)) {
      const QString text = fieldText(data, name.c_str(), key);
      (isStandardField(key) ? updates.fields : updates.custom)[key] = text;
    }
    // The underscore spelling counts for this category too, and wins when a message carries both
    // because it is assigned last.
    if (key == QLatin1String("opIndikation") && data.contains("op_indikation"))
      updates.fields[key] = memberText(data, "op_indikation");
  }
}

}  // namespace

// Works in stages: collect the message's texts in updates, take out those that a lock or a
// template holds back, then write the rest into a copy of the form and swap it in. A message that
// is not a JSON object throws before anything changes; the catch then sets only the error text and
// schedules no save.
void PatientFormService::applyServerUpdate(const QString& message,
                                           const std::optional<QStringList>& categoryKeys) {
  try {
    const std::optional<Json> parsed = parseJson(message.toUtf8());
    if (!parsed || !parsed->is_object()) throw std::runtime_error("not a JSON object");
    const Json& data = *parsed;
    // An empty error message stays as it is: the observers would redraw an unchanged form.
    if (!form_->errorMessage.isEmpty()) {
      PatientFormData cleared = *form_;
      cleared.errorMessage.clear();
      replaceForm(std::move(cleared));
    }
    Updates updates;
    if (data.contains("transcript")) updates.fields["transcript"] = memberText(data, "transcript");
    if (data.contains("temporarytranscript"))
      updates.fields["temporaryTranscript"] = memberText(data, "temporarytranscript");
    if (data.contains("error")) {
      const QString text = data["error"].is_null() ? QStringLiteral("Unknown server error")
                                                   : memberText(data, "error");
      updates.fields["errorMessage"] = text;
      logWarning(QStringLiteral("Received server error: ") + text);
    }
    for (const char* key : kBillingMessageKeys) {
      if (data.contains(key)) updates.custom[QString::fromLatin1(key)] = memberText(data, key);
    }
    // Provenance goes straight to its own notifier, so neither the locks nor the template check
    // below apply to it.
    if (data.contains("icd_provenance")) companions_.icdProvenance.apply(data["icd_provenance"]);
    collectCategoryFields(data, categoryKeys, updates);

    const std::optional<QString> source =
        data.contains("source") && data["source"].is_string()
            ? std::optional<QString>(data["source"].get<QString>())
            : std::nullopt;
    // A separate list, because the loop below takes entries out of the maps. Unprotected keys
    // leave the list but stay in updates, so their texts go into the form without a lock check.
    QStringList keys = updates.fields.keys() + updates.custom.keys();
    keys.removeIf([](const QString& key) { return unprotectedFieldKeys().contains(key); });

    FieldProtectionNotifier& protection = companions_.protection;
    // "command" writes the texts and locks their fields, "regenerate" writes them and unlocks the
    // fields. Any other source, or none, leaves the locks alone and holds back the texts of locked
    // fields.
    if (source == QLatin1String("command")) {
      for (const QString& key : keys) protection.lock(key);
    } else if (source == QLatin1String("regenerate")) {
      for (const QString& key : keys) protection.unlock(key);
    } else {
      for (const QString& key : keys) {
        if (!protection.isLocked(key)) continue;
        // Taking the text out of updates is what keeps the locked text in the form. Outer spaces
        // do not count: with "Cough" in the form, "Cough " drops the pending version, while
        // "Fever" becomes it.
        const QString next = updates.take(key).value_or(QString());
        if (next.trimmed() == fieldValue(key).trimmed()) {
          protection.dropPendingAiVersion(key);
        } else {
          protection.setPendingAiVersion(key, next);
        }
      }
    }
    // Runs only for messages without a string source. A text rejected here is dropped, not kept as
    // a pending version.
    if (!source) {
      for (const QString& key : protection.state().templateFields) {
        if (unprotectedFieldKeys().contains(key)) continue;
        const std::optional<QString> next = updates.value(key);
        if (!next || preservesTemplateMarkers(fieldValue(key), *next)) continue;
        updates.take(key);
        logInfo(QStringLiteral("[TEMPLATE] merge guard dropped non-marker update for \"") + key +
                u'"');
      }
    }

    // Save snapshots may share the current form object, so the texts go into a copy. Swapping it
    // in once gives one formChanged for the whole merge.
    PatientFormData next = *form_;
    for (auto it = updates.fields.constBegin(); it != updates.fields.constEnd(); ++it)
      next.*findFormText(it.key())->member = it.value();
    for (auto it = updates.custom.constBegin(); it != updates.custom.constEnd(); ++it)
      next.customFields[it.key().toStdString()] = it.value();
    replaceForm(std::move(next));
    scheduleAutoSave();
  } catch (...) {
    logWarning(QStringLiteral("Error parsing server message: ") +
               describeError(std::current_exception()));
    PatientFormData failed = *form_;
    failed.errorMessage = QStringLiteral("Error parsing server message.");
    replaceForm(std::move(failed));
  }
}

}  // namespace tirva
