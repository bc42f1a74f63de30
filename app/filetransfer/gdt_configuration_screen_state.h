#pragma once

#include "app/config/gdt_configuration.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace tirva {

struct FileTransferDependencies;

// "/gdt/configuration": the older GDT exchange record, edited as it is stored. Nothing is
// stored until Save; a save reloads the import watcher, which reads this record only while no
// file-transfer configuration exists.
class GDTConfigurationScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  // The nine values under their JSON keys.
  Q_PROPERTY(QVariantMap form READ form NOTIFY changed)
  Q_PROPERTY(QString importPattern READ importPattern NOTIFY changed)
  Q_PROPERTY(QString fileNamePreview READ fileNamePreview NOTIFY changed)

public:
  explicit GDTConfigurationScreenState(const FileTransferDependencies& deps);

  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  QVariantMap form() const;
  const GDTConfiguration& configuration() const { return form_; }
  // "GDT*.gdt": the import prefix (or "GDT" while empty), "*" and the import extension.
  QString importPattern() const;
  // The export prefix (or "TIRVA" while empty) and the export extension.
  QString fileNamePreview() const;

  // `key` is one of the record's JSON keys; the value is taken as typed.
  Q_INVOKABLE void setField(const QString& key, const QString& value);
  Q_INVOKABLE void save();

  using Self = StateGuard<GDTConfigurationScreenState>;

  static QCoro::Task<> load(Self self);

signals:
  void changed();

private:
  static QCoro::Task<> runSave(Self self);

  const FileTransferDependencies& deps_;
  GDTConfiguration form_;
  bool loading_ = true;
  bool saving_ = false;
};

}  // namespace tirva
