/*
 * Turns the service's uploads into display rows and runs upload, seed and enable through one
 * shared runner. Each entry point returns at once while busy_ is set; runBusyAction sets it before
 * its first suspension and clears it before it reloads the list. Status loads start in the
 * constructor, on timer ticks and after an action, and each success replaces uploads_ as a whole.
 * Coroutines check their guard after an await before they touch the screen again.
 */
#include "app/settings/icd_register/icd_register_screen_state.h"

#include "app/codes/code_catalogs.h"
#include "app/settings/settings_services.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace tirva {

IcdRegisterScreenState::IcdRegisterScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services),
      service_(std::make_shared<IcdRegisterService>(services.dependencies().clock,
                                                    services.dependencies().tokenProvider,
                                                    services.dependencies().httpBase)),
      pollTimer_(services.dependencies().clock.createTimer()) {
  // A tick that falls into a running action is skipped, not queued; the action reloads the list
  // itself when it ends.
  connect(pollTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (!busy_ && isShown()) loadStatus(this);
  });
  pollTimer_->start(kPollInterval, false);
  // Fills the list without waiting for the first tick.
  loadStatus(this);
}

IcdRegisterScreenState::~IcdRegisterScreenState() = default;

void IcdRegisterScreenState::disposeState() {
  pollTimer_->stop();
}

QString IcdRegisterScreenState::rowsText(const AppStrings& texts, qint64 count) {
  return fillParameters(texts.tr(QStringLiteral("icdRegister.rows")),
                        {{QStringLiteral("count"), QString::number(count)}});
}

QVariantList IcdRegisterScreenState::uploads() const {
  const AppStrings texts = strings();
  QVariantList shown;
  for (const IcdRegisterUpload& upload : uploads_) {
    // The status is part of the text key, so a status the backend adds later needs only a new text
    // to get a title.
    const QString key = QStringLiteral("icdRegister.status.") + upload.status;
    const QString title = texts.tr(key);
    QString subtitle;
    if (upload.status == QStringLiteral("enabled")) {
      subtitle = texts.tr(QStringLiteral("icdRegister.enabledNote"));
    } else {
      // Collected first and joined afterwards, so a missing date or row count leaves no stray
      // separator. With both present the subtitle reads like "2024-03-05 14:30 - " followed by the
      // rows text; with neither it is empty.
      QStringList parts;
      if (upload.uploadedAt)
        parts << upload.uploadedAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
      if (upload.parsedRowCount) parts << rowsText(texts, *upload.parsedRowCount);
      subtitle = parts.join(QStringLiteral(" - "));
    }
    // The next step follows from the status alone: "uploaded" offers "seed", "seeded" offers
    // "enable", and anything else, such as "failed" or "enabled", offers none.
    const QString action = upload.status == QStringLiteral("uploaded") ? QStringLiteral("seed")
                           : upload.status == QStringLiteral("seeded") ? QStringLiteral("enable")
                                                                       : QString();
    // A title equal to its key means that no text exists for the status, so the raw status is
    // shown: "archived" without a text reads "archived", not "icdRegister.status.archived".
    shown.append(QVariantMap{{QStringLiteral("id"), upload.id},
                             {QStringLiteral("status"), upload.status},
                             {QStringLiteral("title"), title == key ? upload.status : title},
                             {QStringLiteral("subtitle"), subtitle},
                             {QStringLiteral("action"), action}});
  }
  return shown;
}

// A failed status load keeps the list as it was, without a message.
QCoro::Task<> IcdRegisterScreenState::loadStatus(Self self) {
  // This copy of the pointer keeps the service alive across the await, even when the screen is
  // destroyed meanwhile.
  const std::shared_ptr<IcdRegisterService> service = self->service_;
  try {
    QList<IcdRegisterUpload> uploads = co_await service->status();
    if (!self) co_return;
    self->uploads_ = std::move(uploads);
    emit self->changed();
  } catch (...) {
  }
}

QCoro::Task<> IcdRegisterScreenState::runBusyAction(Self self, QString labelKey,
                                                    std::function<QCoro::Task<QString>()> action) {
  // Set before anything is awaited, so a second tap already finds the page busy. The previous
  // action's messages are cleared in the same step and do not stand beside the new label.
  self->busy_ = true;
  self->busyLabel_ = self->strings().tr(labelKey);
  self->lastInfo_.clear();
  self->lastError_.clear();
  emit self->changed();
  // Stays empty when the action throws, so a failure leaves lastInfo_ cleared and fills only
  // lastError_.
  std::optional<QString> info;
  QString error;
  try {
    info = co_await action();
  } catch (const TirvaError& failure) {
    error = failure.message();
  } catch (const std::exception& failure) {
    error = QString::fromUtf8(failure.what());
  }
  if (!self) co_return;
  if (info) self->lastInfo_ = *info;
  self->lastError_ = error;
  self->busy_ = false;
  self->busyLabel_.clear();
  emit self->changed();
  // Runs after a failure too, since the backend may have changed the upload's status. It leaves
  // lastInfo_ and lastError_ alone, so the result stays readable.
  co_await loadStatus(self);
}

void IcdRegisterScreenState::uploadFile(const QUrl& file) {
  if (busy_) return;
  QFile chosen(file.toLocalFile());
  const QString name = QFileInfo(chosen).fileName();
  // The size is known without opening the file. An oversized file still goes through
  // runBusyAction, so the exception of checkUploadSize becomes lastError_ like any other failure.
  if (chosen.size() > IcdRegisterService::kMaxUploadBytes) {
    // Refused before it is read into memory.
    runBusyAction(this, QStringLiteral("icdRegister.uploading"),
                  [size = chosen.size()]() -> QCoro::Task<QString> {
                    IcdRegisterService::checkUploadSize(size);
                    co_return QString();
                  });
    return;
  }
  if (!chosen.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = chosen.readAll();
  if (bytes.isEmpty()) return;
  // The actions hold what they use themselves: the page may close while they run.
  runBusyAction(this, QStringLiteral("icdRegister.uploading"),
                [service = service_, texts = strings(), name, bytes]() -> QCoro::Task<QString> {
                  const IcdRegisterUpload upload = co_await service->upload(name, bytes);
                  co_return rowsText(texts, upload.parsedRowCount.value_or(0));
                });
}

void IcdRegisterScreenState::seedUpload(qint64 id) {
  if (busy_) return;
  runBusyAction(this, QStringLiteral("icdRegister.seeding"),
                [service = service_, texts = strings(), id]() -> QCoro::Task<QString> {
                  const qint64 entries = co_await service->seed(id);
                  // With 1234 entries the message is the "seeded" text followed by " (1234)".
                  co_return texts.tr(QStringLiteral("icdRegister.status.seeded")) +
                      QStringLiteral(" (") + QString::number(entries) + QLatin1Char(')');
                });
}

void IcdRegisterScreenState::enableUpload(qint64 id) {
  if (busy_) return;
  // Looked up before the action starts, because the action does not capture the screen and could
  // not reach services_ through it later.
  IcdRegisterVocabulary& vocabulary = services_.dependencies().codeCatalogs().icdRegister();
  runBusyAction(this, QStringLiteral("icdRegister.enableAction"),
                [service = service_, texts = strings(), &vocabulary, id]() -> QCoro::Task<QString> {
                  const QString note = co_await service->enable(id);
                  // The register now active for the user reaches the consultation's code fields.
                  co_await vocabulary.ensureDiskCacheLoaded();
                  // Awaited inside the action, so the page stays busy and reports success only
                  // after the vocabulary has been reloaded.
                  co_await vocabulary.reload();
                  co_return texts.tr(QStringLiteral("icdRegister.status.enabled")) +
                      QStringLiteral(" - ") + note;
                });
}

}  // namespace tirva
