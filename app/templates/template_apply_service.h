#pragma once

#include "app/recording/form/patient_form_data.h"
#include "app/recording/session_state/recording_state.h"
#include "app/templates/quick_template.h"
#include "app/templates/template_fill.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AppStrings;
class CategoryConfigurationsState;
class PatientFormService;
class RecordingStateNotifier;

enum class TemplateApplyResult {
  applied,    // the template's texts were merged and the template is bound
  reapplied,  // the template was already bound to this patient: only the binding was renewed
  cancelled,  // the user declined the replacement, or the caller's screen moved on
};
QString toString(TemplateApplyResult result);

// The question before a template overwrites texts: the new template's name and the bound
// template's name, none when no template is bound.
struct TemplateReplaceRequest {
  QString newTemplateName;
  std::optional<QString> currentTemplateName;
};

// The question's text: it names the bound template when there is one.
QString templateReplaceQuestion(const AppStrings& strings, const TemplateReplaceRequest& request);

// One application of a template to the form of the open patient.
struct TemplateApplyRequest {
  // Asked before anything non-empty is overwritten or emptied; true replaces.
  std::function<QCoro::Task<bool>(TemplateReplaceRequest)> confirmReplace;
  std::shared_ptr<const PatientFormData> currentForm;
  // Gets the result of the server fill, when one is made; may run long after the apply.
  std::function<void(TemplateFillResult)> onFillResult;
  // Whoever asked (a screen's state): a fill that ends after it is gone calls nothing.
  QPointer<QObject> requester;
  PatientFormService& formService;
  RecordingStateNotifier& session;
  // The caller's check that its screen still shows the same patient.
  std::function<bool()> canContinue;
  QuickTemplate quickTemplate;
  std::optional<WordDocumentRef> wordDocument;
};

// Applies quick templates to the open patient's form and has the backend fill their gaps.
// Keeps nothing between calls; one instance serves every caller.
class TemplateApplyService {
public:
  TemplateApplyService(CategoryConfigurationsState& categories, TemplateFillServices fill);

  // Keeps only fields the user has a category for, asks before overwriting, merges, empties the
  // fields only the previously bound template filled, binds the template to the session
  // ("template_applied" when a session socket is open) and otherwise asks the backend to fill
  // the gaps in the background. An error of the merge or the binding reaches the caller.
  QCoro::Task<TemplateApplyResult> applyTemplate(TemplateApplyRequest request) const;

  // One fill request for `texts`; its retry asks again for the fields whose gaps are open then.
  QCoro::Task<TemplateFillResult> fillFromBackend(PatientFormService& formService,
                                                  QString patientId, Json texts) const;
  QCoro::Task<TemplateFillResult> refillOpenGaps(QStringList keys, PatientFormService& formService,
                                                 QString patientId) const;

private:
  CategoryConfigurationsState& categories_;
  TemplateFillServices fill_;
};

// The session's binding when it belongs to `patientId` (or to no patient yet); none otherwise.
std::optional<TemplateBinding> currentTemplateBinding(const RecordingStateNotifier& session,
                                                      const QString& patientId);

}  // namespace tirva
