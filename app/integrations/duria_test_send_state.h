#pragma once

#include "app/config/duria_configuration.h"
#include "app/connectors/rest/duria_casefile_sender.h"
#include "app/ui/screen_state.h"

#include <QSet>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

struct ApiIntegrationDependencies;

// A test casefile for chosen topics of one patient, through the real casefile road. It writes
// real entries, so the send asks first, naming the patient and the topics.
class DuriaTestSendState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  // [{key, label, checked}]
  Q_PROPERTY(QVariantList topicRows READ topicRows NOTIFY changed)
  Q_PROPERTY(bool allTicked READ allTicked NOTIFY changed)
  // [{name, subtitle, patientId}]
  Q_PROPERTY(QVariantList hits READ hits NOTIFY changed)
  Q_PROPERTY(QString lastName MEMBER lastName_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString firstName MEMBER firstName_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString patientId MEMBER patientId_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString text MEMBER text_ NOTIFY fieldsChanged)
  // "", "success", "partial" or "none".
  Q_PROPERTY(QString resultKind READ resultKind NOTIFY changed)
  Q_PROPERTY(QString resultHeadline READ resultHeadline NOTIFY changed)
  Q_PROPERTY(QString resultOk READ resultOk NOTIFY changed)
  Q_PROPERTY(QStringList resultFailures READ resultFailures NOTIFY changed)
  Q_PROPERTY(QString lastError READ lastError NOTIFY changed)

public:
  static inline const QString kDefaultText =
      QStringLiteral("Tirva Testeintrag \u2014 bitte ignorieren.");

  DuriaTestSendState(const ApiIntegrationDependencies& deps, QObject* parent);

  bool loading() const { return loading_; }
  bool searching() const { return searching_; }
  bool sending() const { return sending_; }
  QVariantList topicRows() const;
  bool allTicked() const;
  QVariantList hits() const;
  QString resultKind() const;
  QString resultHeadline() const;
  QString resultOk() const;
  QStringList resultFailures() const;
  const QString& lastError() const { return lastError_; }

  Q_INVOKABLE void toggleTopic(const QString& key, bool checked);
  Q_INVOKABLE void toggleAll();
  Q_INVOKABLE void search();
  // Checks the inputs; emits `confirmRequested` with the question when they are usable.
  Q_INVOKABLE void requestSend();
  Q_INVOKABLE void confirmSend();

  using Self = StateGuard<DuriaTestSendState>;

  static QCoro::Task<> searchPatients(Self self);
  static QCoro::Task<> testSend(Self self);

signals:
  void changed();
  void fieldsChanged();
  void confirmRequested(const QString& question);

private:
  struct Hit {
    QString patientId;
    QString firstName;
    QString lastName;
    QString birthDate;
  };

  // The stored section, also shown while the card is.
  static QCoro::Task<DuriaConfiguration> loadSection(Self self);
  // The ticked, mapped categories in key order; a toast names what is missing.
  std::optional<QStringList> sendableKeys();
  void toast(const QString& kind, const QString& text, int durationMs) const;
  // Records a failure while the card is shown and answers its text; the card may be gone.
  static QString recordError(Self self, std::exception_ptr error);

  const ApiIntegrationDependencies& deps_;
  DuriaCasefileSender sender_;
  DuriaConfiguration settings_;
  bool loading_ = true;
  bool searching_ = false;
  bool sending_ = false;
  QSet<QString> ticked_;
  QList<Hit> hits_;
  QString lastName_;
  QString firstName_;
  QString patientId_;
  QString text_ = kDefaultText;
  std::optional<DuriaSendResult> result_;
  QString lastError_;
};

}  // namespace tirva
