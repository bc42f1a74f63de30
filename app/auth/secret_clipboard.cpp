#include "app/auth/secret_clipboard.h"

#include "app/platform/base/crypto.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tirva {

namespace {

// Formats that ask the platforms' clipboard history and managers not to record the content:
// the Windows clipboard's exclusion and history formats, and the hint clipboard managers on
// Linux desktops honour.
QMimeData* secretMimeData(const QString& secret) {
  auto* data = new QMimeData;
  data->setText(secret);
  data->setData(
      QStringLiteral(
          "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\""),
      QByteArray(1, '\0'));
  data->setData(
      QStringLiteral("application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\""),
      QByteArray(4, '\0'));
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  return data;
}

}  // namespace

SecretClipboard::SecretClipboard(Clock& clock, QObject* parent)
    : QObject(parent), clearTimer_(clock.createTimer()) {
  connect(clearTimer_.get(), &ClockTimer::timeout, this, &SecretClipboard::clearIfUnchanged);
}

void SecretClipboard::copySecret(const QString& secret) {
  QGuiApplication::clipboard()->setMimeData(secretMimeData(secret));
  copiedHash_ = sha256Hex(secret);
  clearTimer_->start(kClearDelay);
}

void SecretClipboard::clearIfUnchanged() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!copiedHash_.isEmpty() && sha256Hex(clipboard->text()) == copiedHash_) clipboard->clear();
  copiedHash_.clear();
}

}  // namespace tirva
