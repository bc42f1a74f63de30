/*
 * Merges a quick template's texts into the open patient's form, binds the template to the
 * recording session, and starts a server fill for its gaps when the session did not send the
 * template itself. applyTemplate works in a fixed order: filter the fields, compare with the
 * current binding, ask, merge, bind, fill. It checks canContinue after each wait that precedes a
 * change, because the screen may have moved on meanwhile. The retry made by fillFromBackend goes
 * through refillOpenGaps, which starts another fill or ends in nothingToFill.
 */
#include "app/templates/template_apply_service.h"

#include "app/core/app_strings.h"
#include "app/core/enum_table.h"
#include "app/documentation/category_configurations_state.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/templates/template_texts.h"

#include <algorithm>

namespace tirva {

namespace {

constexpr EnumTable<TemplateApplyResult, 3> kResults{
    "TemplateApplyResult",
    {{{TemplateApplyResult::applied, "applied", "applied"},
      {TemplateApplyResult::reapplied, "reapplied", "reapplied"},
      {TemplateApplyResult::cancelled, "cancelled", "cancelled"}}}};

// Keys that a change of template must not empty: applyTemplate leaves them off its clear list even
// when the old binding names them.
bool isLiveOrCustomKey(const QString& key) {
  return key == QLatin1String("transcript") || key == QLatin1String("temporaryTranscript") ||
         key == QLatin1String("custom_fields");
}

// The names of the template's custom fields, handed to the merge; a missing or non-object map
// gives an empty set.
QSet<QString> customKeysOf(const Json& templateMap) {
  QSet<QString> keys;
  const auto custom = templateMap.find("custom_fields");
  if (custom == templateMap.end() || !custom->is_object()) return keys;
  for (const auto& [key, value] : custom->items()) keys.insert(QString::fromStdString(key));
  return keys;
}

// A fill with nothing left to ask for; its retry asks for nothing either.
QCoro::Task<TemplateFillResult> nothingToFill() {
  TemplateFillResult result{TemplateFillOutcome::unchanged, &nothingToFill};
  co_return result;
}

// The server fill after an apply, in the background: its result goes to `onResult`, a
// failure is dropped.
QCoro::Task<> fillInBackground(const TemplateApplyService* service, PatientFormService* form,
                               QString patientId, Json texts,
                               std::function<void(TemplateFillResult)> onResult,
                               QPointer<QObject> requester) {
  // Nobody awaits this task, so an error has to end here. The requester is tested after the fill,
  // since it may be destroyed while the request runs.
  try {
    TemplateFillResult result = co_await service->fillFromBackend(*form, patientId, texts);
    if (onResult && requester) onResult(std::move(result));
  } catch (...) {
    logWarning(QStringLiteral("[TEMPLATE_FILL] Background fill dropped: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace

QString toString(TemplateApplyResult result) {
  return kResults.text(result);
}

QString templateReplaceQuestion(const AppStrings& strings, const TemplateReplaceRequest& request) {
  if (!request.currentTemplateName)
    return translateWithParams(strings, QStringLiteral("schnellvorlagen.replaceDataConfirmation"),
                               {{QStringLiteral("new"), request.newTemplateName}});
  return translateWithParams(strings, QStringLiteral("schnellvorlagen.replaceTemplateConfirmation"),
                             {{QStringLiteral("current"), *request.currentTemplateName},
                              {QStringLiteral("new"), request.newTemplateName}});
}

TemplateApplyService::TemplateApplyService(CategoryConfigurationsState& categories,
                                           TemplateFillServices fill)
    : categories_(categories), fill_(std::move(fill)) {}

QCoro::Task<TemplateApplyResult> TemplateApplyService::applyTemplate(
    TemplateApplyRequest request) const {
  const CategoryList categories = co_await categories_.value();
  const QuickTemplate& chosen = request.quickTemplate;
  const Json templateMap =
      dropFieldsWithoutCategory(chosen.data->toDatabaseMap(), categoryKeysOf(categories));
  // Loading the categories may have taken time; this stops before anything is changed if the
  // screen has moved on.
  if (!request.canContinue()) co_return TemplateApplyResult::cancelled;

  const Json texts = templateSourceTexts(templateMap);
  const Json currentMap = request.currentForm->toDatabaseMap();
  PatientFormService& form = request.formService;
  RecordingStateNotifier& session = request.session;
  const std::optional<TemplateBinding> bound = currentTemplateBinding(session, form.patientId());

  if (bound && bound->templateId == chosen.id) {
    // The same template again: the binding gets the texts found in currentForm, not the template's
    // own, so the doctor's edits stay. The form is not touched, nothing is asked and no background
    // fill starts.
    Json present = Json::object();
    for (const auto& [key, value] : texts.items())
      present[key] = presentText(currentMap, QString::fromStdString(key));
    session.bindTemplate(chosen.id, chosen.name, present, chosen.docMapText(),
                         request.wordDocument);
    co_return TemplateApplyResult::reapplied;
  }

  // Collects the fields that only the old template filled. If it filled a and b and the new one
  // fills b and c, only a lands here; b and c get their new texts in the merge. Sorting gives the
  // list a fixed order.
  QStringList keysToClear;
  if (bound) {
    for (const QString& key : bound->fieldKeys) {
      if (!texts.contains(key.toStdString()) && !isLiveOrCustomKey(key)) keysToClear.append(key);
    }
    keysToClear.sort();
  }
  // A question is needed only when text would be lost, that is when some field to clear or to fill
  // holds text now. Applying to empty fields goes through without one, even if another template is
  // bound.
  bool overwrites = std::any_of(keysToClear.begin(), keysToClear.end(), [&](const QString& key) {
    return !presentText(currentMap, key).isEmpty();
  });
  for (const auto& [key, value] : texts.items())
    overwrites = overwrites || !presentText(currentMap, QString::fromStdString(key)).isEmpty();
  if (overwrites) {
    const TemplateReplaceRequest question{
        chosen.name, bound ? std::optional<QString>(bound->templateName) : std::nullopt};
    const bool replace = co_await request.confirmReplace(question);
    // The patient may have changed while the dialog was open, so a yes alone is not enough.
    if (!replace || !request.canContinue()) co_return TemplateApplyResult::cancelled;
  }

  // The custom fields as they are now: server texts may have arrived while the question was
  // open, and the merge replaces the whole custom-field map.
  const Json currentCustom = form.form().toDatabaseMap().value("custom_fields", Json::object());
  // The merge comes before the binding: if it throws, the session keeps its old binding.
  splitTemplateFieldUpdates(currentCustom, texts, keysToClear, form, customKeysOf(templateMap));
  const bool sent = session.bindTemplate(chosen.id, chosen.name, texts, chosen.docMapText(),
                                         request.wordDocument);
  // When the session sent the template, no separate request is made. The task is started without
  // co_await, so applyTemplate returns without waiting for the fill to end.
  if (!sent && !form.patientId().isEmpty())
    fillInBackground(this, &form, form.patientId(), texts, request.onFillResult, request.requester);
  co_return TemplateApplyResult::applied;
}

QCoro::Task<TemplateFillResult> TemplateApplyService::fillFromBackend(
    PatientFormService& formService, QString patientId, Json texts) const {
  TemplateFillClient client(fill_);
  const TemplateFillOutcome outcome =
      co_await client.runTemplateFill(formService, patientId, texts);
  // The retry remembers just the field names; the texts are read from the form when it runs, so
  // edits made in between are respected.
  QStringList keys;
  for (const auto& [key, value] : texts.items()) keys.append(QString::fromStdString(key));
  PatientFormService* form = &formService;
  TemplateFillResult result{
      outcome, [this, keys, form, patientId] { return refillOpenGaps(keys, *form, patientId); }};
  co_return result;
}

QCoro::Task<TemplateFillResult> TemplateApplyService::refillOpenGaps(
    QStringList keys, PatientFormService& formService, QString patientId) const {
  // The field names belong to one patient's fill; after a switch, a retry must not send the texts
  // of another patient.
  if (patientId.isEmpty() || formService.patientId() != patientId)
    co_return co_await nothingToFill();
  const Json columns = formService.form().toDatabaseMap();
  Json open = Json::object();
  // The set can shrink with each round: of three fields sent, one whose gaps are all filled drops
  // out, and the next retry starts from the other two names.
  for (const QString& key : keys) {
    const QString text = presentText(columns, key);
    if (hasOpenTemplateGaps(text)) open[key.toStdString()] = text;
  }
  if (open.empty()) co_return co_await nothingToFill();
  co_return co_await fillFromBackend(formService, patientId, open);
}

std::optional<TemplateBinding> currentTemplateBinding(const RecordingStateNotifier& session,
                                                      const QString& patientId) {
  // A binding without a patient id counts for whichever patient is asked about; one for patient 7
  // gives none when asked for patient 8. The result is a copy, so it stays as it was if the
  // session is bound anew while the caller waits.
  const std::optional<TemplateBinding>& binding = session.templateBinding();
  if (!binding || (binding->patientId && *binding->patientId != patientId)) return std::nullopt;
  return binding;
}

}  // namespace tirva
