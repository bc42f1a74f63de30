#pragma once

#include "app/connectors/fhir/fhir_client.h"
#include "app/documentation/category_configuration_service.h"
#include "app/ui/screen_state.h"
#include "app/ui/target_guard.h"

#include <QSet>
#include <QVariantList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ClockTimer;
struct ApiIntegrationDependencies;

// Mock documentation for chosen categories through the real bundle road. A dry run only
// describes the bundle; a live send writes real entries into the chart of the patient open in
// the practice system, so it first looks that patient up and asks, naming patient and
// categories; the confirmed send writes only to the context it named.
class FhirTestSendState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  Q_PROPERTY(bool resolving READ resolving NOTIFY changed)
  Q_PROPERTY(bool dryRun MEMBER dryRun_ NOTIFY changed)
  Q_PROPERTY(QString text MEMBER text_ NOTIFY textChanged)
  // [{key, label, checked}]
  Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY changed)
  Q_PROPERTY(bool allTicked READ allTicked NOTIFY changed)
  // "none", "expired" or "valid"
  Q_PROPERTY(QString contextKind READ contextKind NOTIFY changed)
  Q_PROPERTY(QString contextText READ contextText NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QString patientText READ patientText NOTIFY changed)
  Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
  static inline const QString kDefaultText =
      QStringLiteral("Tirva Testeintrag - bitte ignorieren.");
  static inline const QString kNoContext = QStringLiteral(
      "T2Med session context is expired or missing - re-open the patient in "
      "T2Med before testing.");
  // Every resource names the context's patient as its subject: a live send needs the patient's
  // id, read by "check patient".
  static inline const QString kNoPatient = QStringLiteral(
      "No FHIR patient with an id for this context - check the patient before a live send.");
  static constexpr int kErrorToastMs = 3000;
  static constexpr int kResultToastMs = 4000;

  FhirTestSendState(const ApiIntegrationDependencies& deps, QObject* parent);
  ~FhirTestSendState() override;

  bool loading() const { return loading_; }
  bool sending() const { return sending_; }
  bool resolving() const { return resolving_; }
  QVariantList categoryRows() const;
  bool allTicked() const;
  QString contextKind() const;
  QString contextText() const;
  bool canSend() const;
  QString patientText() const { return patientText_.value_or(QString()); }
  QString resultText() const { return resultText_.value_or(QString()); }
  QString errorText() const { return errorText_.value_or(QString()); }

  Q_INVOKABLE void toggleCategory(const QString& key, bool checked);
  Q_INVOKABLE void toggleAll();
  Q_INVOKABLE void resolvePatient();
  // A dry run starts at once; a live send looks the patient up and emits `confirmRequested`.
  Q_INVOKABLE void requestSend();
  Q_INVOKABLE void confirmSend();
  Q_INVOKABLE void copyText(const QString& text) const;

  using Self = StateGuard<FhirTestSendState>;
  static QCoro::Task<> runResolvePatient(Self self);
  QCoro::Task<> testSend();

signals:
  void changed();
  void textChanged();
  void confirmRequested(const QString& question);

protected:
  void disposeState() override;

private:
  // The ticked keys in list order, once the context, text and ticks allow a send; toasts or the
  // error box name what is missing.
  std::optional<QStringList> sendableKeys();
  static QCoro::Task<> askBeforeLiveSend(Self self, QStringList keys);
  // Writes to `target` only while it is still the latest valid context.
  static QCoro::Task<> sendTo(Self self, TargetGuard<T2medContext> target);
  TargetGuard<T2medContext> bindContext(T2medContext context) const;
  void refuse(const TargetGuard<T2medContext>& target);
  void toast(const QString& kind, const QString& text, int durationMs) const;

  const ApiIntegrationDependencies& deps_;
  std::unique_ptr<ClockTimer> refresh_;
  CategoryList categories_;
  QSet<QString> ticked_;
  bool loading_ = true;
  bool sending_ = false;
  bool resolving_ = false;
  bool asking_ = false;
  bool dryRun_ = true;
  QString text_ = kDefaultText;
  std::optional<QString> patientText_;
  QString patientId_;  // the id of the context's FHIR Patient; empty while none was found
  std::optional<QString> resultText_;
  std::optional<QString> errorText_;
  std::optional<TargetGuard<T2medContext>> confirmed_;  // the chart the open question names
};

}  // namespace tirva
