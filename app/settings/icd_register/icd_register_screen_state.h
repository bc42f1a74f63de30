#pragma once

#include "app/platform/base/clock.h"
#include "app/settings/icd_register/icd_register_service.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class SettingsServices;

// "/settings/icd-register": uploads a practice's own ICD register file and leads it through
// the backend's steps (uploaded, seeded, enabled); after enabling, the consultation's register
// vocabulary is loaded again. One action at a time; the list of uploads is polled every 30 s
// while no action runs. An action still running when the page closes completes (the client
// lives as long as its calls); only its results are dropped.
class IcdRegisterScreenState : public ScreenState {
  Q_OBJECT
  // {"id", "status", "title", "subtitle", "action" ("seed", "enable" or "")} per upload.
  Q_PROPERTY(QVariantList uploads READ uploads NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY changed)
  Q_PROPERTY(QString lastInfo READ lastInfo NOTIFY changed)
  Q_PROPERTY(QString lastError READ lastError NOTIFY changed)

public:
  static constexpr std::chrono::seconds kPollInterval{30};

  explicit IcdRegisterScreenState(SettingsServices& services);
  ~IcdRegisterScreenState() override;

  QVariantList uploads() const;
  bool busy() const { return busy_; }
  const QString& busyLabel() const { return busyLabel_; }
  const QString& lastInfo() const { return lastInfo_; }
  const QString& lastError() const { return lastError_; }

  // The file chosen in the open-file dialog; an empty or unreadable file changes nothing.
  Q_INVOKABLE void uploadFile(const QUrl& file);
  Q_INVOKABLE void seedUpload(qint64 id);
  Q_INVOKABLE void enableUpload(qint64 id);

signals:
  void changed();

protected:
  void disposeState() override;

private:
  using Self = StateGuard<IcdRegisterScreenState>;

  static QString rowsText(const AppStrings& texts, qint64 count);
  static QCoro::Task<> loadStatus(Self self);
  // `action` answers the result's text; it runs to its end even when the page closes.
  static QCoro::Task<> runBusyAction(Self self, QString labelKey,
                                     std::function<QCoro::Task<QString>()> action);

  SettingsServices& services_;
  std::shared_ptr<IcdRegisterService> service_;
  QList<IcdRegisterUpload> uploads_;
  bool busy_ = false;
  QString busyLabel_;
  QString lastInfo_;
  QString lastError_;
  std::unique_ptr<ClockTimer> pollTimer_;
};

}  // namespace tirva
