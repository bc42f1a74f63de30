#pragma once

#include "app/config/duria_configuration.h"
#include "app/ui/screen_state.h"

#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DuriaClient;
class DuriaTestSendState;
struct ApiIntegrationDependencies;
struct UrlProtocolStatus;

// The REST practice system's card: address, system, text encoding, login, practitioner, the
// category-to-topic mapping and the test send. Save & Connect stores the settings and the
// login (only in the secure store) and makes the road active only once the login succeeded.
// The password is never held here: the page hands it to `saveAndConnect`.
class DuriaConfigSectionState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
  Q_PROPERTY(QString host READ host WRITE setHost NOTIFY fieldsChanged)
  Q_PROPERTY(QString port READ port WRITE setPort NOTIFY fieldsChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
  Q_PROPERTY(bool passwordStored READ passwordStored NOTIFY changed)
  Q_PROPERTY(bool useTestSystem READ useTestSystem WRITE selectSystem NOTIFY fieldsChanged)
  Q_PROPERTY(bool allowInsecureTransport READ allowInsecureTransport WRITE setAllowInsecureTransport
                 NOTIFY fieldsChanged)
  // Plain http that leaves this computer: the opt-in and its warning are shown.
  Q_PROPERTY(bool insecureRemote READ insecureRemote NOTIFY fieldsChanged)
  // The stored practice-network address whose plain HTTP the update kept allowed
  // (`carryOverLanPlainHttp`); empty once the notice was closed or the card saved.
  Q_PROPERTY(QString plainHttpCarriedOver READ plainHttpCarriedOver NOTIFY changed)
  Q_PROPERTY(int textEncoding READ textEncoding WRITE setTextEncoding NOTIFY fieldsChanged)
  Q_PROPERTY(QStringList textEncodingLabels READ textEncodingLabels CONSTANT)
  // [{id, label}], the "none" entry first.
  Q_PROPERTY(QVariantList practitionerOptions READ practitionerOptions NOTIFY changed)
  Q_PROPERTY(int practitionerIndex READ practitionerIndex WRITE choosePractitioner NOTIFY changed)
  Q_PROPERTY(bool hasPractitioners READ hasPractitioners NOTIFY changed)
  Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
  Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
  Q_PROPERTY(bool protocolRegistered READ protocolRegistered NOTIFY changed)
  // The URL protocol's status is known: checked (a program run, off the form's first frame) or
  // registered by Save & Connect.
  Q_PROPERTY(bool protocolChecked READ protocolChecked NOTIFY changed)
  // [{key, label, index}] with the index into `topicOptions`.
  Q_PROPERTY(QVariantList mappingRows READ mappingRows NOTIFY mappingChanged)
  Q_PROPERTY(QStringList topicOptions READ topicOptions NOTIFY mappingChanged)
  Q_PROPERTY(bool hasTopics READ hasTopics NOTIFY mappingChanged)
  Q_PROPERTY(bool savingMapping READ savingMapping NOTIFY mappingChanged)
  Q_PROPERTY(QObject* testSend READ testSend NOTIFY testSendChanged)

public:
  static constexpr int kShortToastMs = 2000;
  static constexpr int kWarningToastMs = 3000;
  static constexpr int kSaveErrorToastMs = 4000;
  static constexpr int kFetchErrorToastMs = 6000;

  DuriaConfigSectionState(const ApiIntegrationDependencies& deps, std::function<void()> onSaved,
                          QObject* parent);

  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  bool fetching() const { return loadingTopics_ || loadingPractitioners_; }
  const QString& host() const { return host_; }
  const QString& port() const { return port_; }
  const QString& username() const { return username_; }
  bool passwordStored() const { return passwordStored_; }
  bool useTestSystem() const { return useTestSystem_; }
  bool allowInsecureTransport() const { return allowInsecureTransport_; }
  bool insecureRemote() const;
  const QString& plainHttpCarriedOver() const { return plainHttpCarriedOver_; }
  // Closes the carry-over notice for good.
  Q_INVOKABLE void dismissPlainHttpNotice();
  int textEncoding() const { return static_cast<int>(textEncoding_); }
  QStringList textEncodingLabels() const;
  QVariantList practitionerOptions() const;
  int practitionerIndex() const;
  bool hasPractitioners() const { return !practitioners_.isEmpty(); }
  bool loggedIn() const { return loggedIn_; }
  const QString& lastError() const { return lastError_; }
  bool protocolRegistered() const { return protocolRegistered_; }
  bool protocolChecked() const { return protocolChecked_; }
  QVariantList mappingRows() const;
  QStringList topicOptions() const;
  bool hasTopics() const { return !topics_.isEmpty(); }
  bool savingMapping() const { return savingMapping_; }
  QObject* testSend() const;
  const QString& baseUrl() const { return baseUrl_; }

  void setHost(const QString& host);
  void setPort(const QString& port);
  void setUsername(const QString& username);
  void selectSystem(bool test);
  void setAllowInsecureTransport(bool allow);
  void setTextEncoding(int index);
  void choosePractitioner(int index);
  Q_INVOKABLE void saveAndConnect(const QString& password);
  // The row's category gets the topic at `topicIndex` of `topicOptions` (0: none).
  Q_INVOKABLE void mapCategory(const QString& categoryKey, int topicIndex);

  // The URL protocol check's answer (`checkUrlProtocol`), taken while no status is known.
  void takeCheckedProtocol(const UrlProtocolStatus& protocol);

  using Self = StateGuard<DuriaConfigSectionState>;

  static QCoro::Task<> load(Self self);
  static QCoro::Task<> save(Self self, QString password);

signals:
  void changed();
  void fieldsChanged();
  void mappingChanged();
  void testSendChanged();
  // Save & Connect logged in: the page clears its password field.
  void loginSucceeded();

protected:
  void disposeState() override;

private:
  static QCoro::Task<> fetchTopics(Self self);
  static QCoro::Task<> loadPractitioners(Self self);
  static QCoro::Task<> loadMapping(Self self);
  static QCoro::Task<> saveMapping(Self self);
  // Login succeeded: the card shows it (`activated`: the road was switched on, else another was
  // chosen meanwhile), then fetches the topics and the practitioners.
  static QCoro::Task<> completeLogin(Self self, bool activated);
  void showProtocolStatus(const UrlProtocolStatus& protocol);
  // The settings the form names, on top of the stored section.
  DuriaConfiguration withForm(DuriaConfiguration section) const;
  DuriaClient makeClient() const;
  // Records a failure while the card is shown and answers its text; the card may be gone.
  static QString recordError(Self self, std::exception_ptr error);
  // The same, with a red toast "<translated title>: <text>".
  static void reportError(Self self, std::exception_ptr error, const char* titleKey,
                          int durationMs);
  void applyBaseUrlToFields(const QString& url);
  void composeBaseUrl();
  void renewTestSend();
  void toast(const QString& kind, const QString& text, int durationMs) const;

  const ApiIntegrationDependencies& deps_;
  std::function<void()> onSaved_;
  QString baseUrl_;
  QString host_;
  QString port_;
  QString username_;
  bool passwordStored_ = false;
  bool loading_ = true;
  bool saving_ = false;
  bool loadingTopics_ = false;
  bool loadingPractitioners_ = false;
  bool useTestSystem_ = false;
  bool allowInsecureTransport_ = false;
  QString plainHttpCarriedOver_;
  DuriaTextEncoding textEncoding_ = DuriaTextEncoding::utf8AsLatin1;
  QList<QPair<QString, QString>> practitioners_;  // id, name
  std::optional<QString> selectedPractitionerId_;
  bool loggedIn_ = false;
  QString lastError_;
  std::optional<QString> rememberedBaseUrl_;
  bool protocolRegistered_ = false;
  bool protocolChecked_ = false;
  QList<QPair<QString, QString>> categories_;  // key, label
  QMap<QString, QString> topics_;
  QMap<QString, QString> mapping_;
  bool savingMapping_ = false;
  DuriaTestSendState* testSend_ = nullptr;
};

}  // namespace tirva
