#pragma once

#include "app/notices/home_notices.h"
#include "app/notices/notice_host.h"
#include "app/patients/patient_list_model.h"
#include "app/patients/patient_name_crypto.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The home screen ("/home"): the signed-in user's patients, newest first, with their decrypted
// names; opening, adding and deleting a patient; refresh, settings and sign-out. The add dialog
// and the confirmations are QML; their answers come back here. It starts the home screen's
// notices (update, announcement, referral, proposals, practice-system defaults).
class PatientListScreenState final : public ScreenState, public NoticeHost {
  Q_OBJECT
  Q_PROPERTY(QObject* patients READ patients CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
  Q_PROPERTY(QString greetingName READ greetingName NOTIFY changed)
  Q_PROPERTY(QString addText READ addText WRITE setAddText NOTIFY addChanged)
  Q_PROPERTY(QString addError READ addError NOTIFY addChanged)
  Q_PROPERTY(bool isAdding READ isAdding NOTIFY addChanged)
  Q_PROPERTY(QObject* notices READ notices CONSTANT)

public:
  // The route of the consultation screen a patient opens in.
  static inline const QString kConsultationRoute = QStringLiteral("/conversation");

  explicit PatientListScreenState(PatientServices& services);

  PatientListModel* patients() { return &model_; }
  HomeNotices* notices() { return &notices_; }
  bool loading() const { return loading_; }
  const QString& loadError() const { return loadError_; }
  // The name of the greeting; empty shows the greeting without a name.
  const QString& greetingName() const { return greetingName_; }
  // The user's counter of created patients and study-centre flag, for the notices.
  std::optional<qint64> createdPatients() const { return createdPatients_; }
  bool isStudyCentre() const { return isStudyCentre_; }
  const QString& addText() const { return addText_; }
  void setAddText(const QString& text);
  const QString& addError() const { return addError_; }
  bool isAdding() const { return isAdding_; }

  Q_INVOKABLE void reloadPatients();
  // A row came into view: its name is decrypted now unless that has begun.
  Q_INVOKABLE void nameWanted(int row);
  Q_INVOKABLE void openPatient(int row);
  // Asks for confirmation (deleteConfirmationRequested), then confirmDelete deletes.
  Q_INVOKABLE void deletePatient(int row);
  Q_INVOKABLE void confirmDelete();
  Q_INVOKABLE void cancelDelete();
  // A fresh add dialog; submitAdd validates and adds the trimmed text.
  Q_INVOKABLE void beginAdd();
  Q_INVOKABLE void submitAdd();
  // After the user confirmed: signs out and shows "/login" alone.
  Q_INVOKABLE void logout();
  Q_INVOKABLE void openSettings();
  // The page is on top again; after a consultation opened from a row the list reloads.
  Q_INVOKABLE void pageActivated();

  // The decrypted identifier of one row, cached when it is a name. Never throws.
  QCoro::Task<NameDecryption> decryptPatientName(QString ciphertext, QString patientId);
  // The same for many rows at once, in their order.
  QCoro::Task<QList<NameDecryption>> decryptPatientNames(QStringList ciphertexts,
                                                         QStringList patientIds);

  bool noticeHostShown() const override { return isShown(); }
  bool noticeHostRouteOnTop() const override { return isTopRoute(); }
  QCoro::Task<HomeUserInfo> noticeHostUserInfo() override;
  AppStrings noticeHostStrings() const override { return strings(); }

signals:
  void changed();
  void addChanged();
  // The add dialog closes (after every attempt, success or failure).
  void addFinished();
  void deleteConfirmationRequested(const QString& name);
  // A message bar: `kind` is "success" or "error".
  void messageRequested(const QString& kind, const QString& text);

protected:
  void disposeState() override;

private:
  using Self = StateGuard<PatientListScreenState>;
  static QCoro::Task<HomeUserInfo> userInfoOnceLoaded(Self self);
  static QCoro::Task<> fetchPatients(Self self, quint64 generation);
  static QCoro::Task<> loadUserInfo(Self self);
  static QCoro::Task<> addPatient(Self self, QString identifier);
  static QCoro::Task<> prepareDelete(Self self, QString patientId, QString ciphertext);
  static QCoro::Task<> runDelete(Self self, QString patientId);
  static QCoro::Task<> runLogout(Self self);
  static QCoro::Task<> showNameWhenDecrypted(Self self, QString patientId,
                                             std::shared_ptr<Settlement<NameDecryption>> pending);
  void showName(const QString& patientId,
                const std::shared_ptr<Settlement<NameDecryption>>& pending,
                const NameDecryption& name);
  // Every row's name, a batch per turn of the event loop from the top; rows that come into
  // view go first (nameWanted). Settles `done` when it ends, also when a reload or the
  // screen's end cuts it short.
  static QCoro::Task<> decryptNamesInBatches(Self self, quint64 generation,
                                             std::shared_ptr<Settlement<void>> done);
  QCoro::Task<QString> requirePasswordHash();
  QString createdLabel(const PatientListModel::Row& row) const;
  // The red message bar of `messageKey` with the failure's text for "{error}".
  void showFailure(const QString& messageKey, const std::exception_ptr& error);

  PatientServices& services_;
  PatientListModel model_;
  QMetaObject::Connection pickupWatch_;
  quint64 loadGeneration_ = 0;
  bool loading_ = false;
  QString loadError_;
  QString greetingName_;
  std::optional<qint64> createdPatients_;
  bool isStudyCentre_ = false;
  bool userInfoFailed_ = false;
  // Settled when the user-info load has ended, whatever its outcome.
  std::shared_ptr<Settlement<void>> userInfoLoaded_ = std::make_shared<Settlement<void>>();
  QHash<QString, std::shared_ptr<Settlement<NameDecryption>>> nameFutures_;
  // Rows that came into view while the batches run, for the next batch.
  struct WantedName {
    QString patientId;
    QString ciphertext;
  };
  QList<WantedName> wantedNames_;
  // Settled once the names of the last load have all been started.
  std::shared_ptr<Settlement<void>> namesStarted_ = std::make_shared<Settlement<void>>();
  QString addText_;
  QString addError_;
  bool isAdding_ = false;
  std::optional<QString> pendingDelete_;
  bool reloadOnReturn_ = false;
  bool loggingOut_ = false;
  HomeNotices notices_;
};

}  // namespace tirva
