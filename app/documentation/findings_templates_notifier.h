#pragma once

#include "app/documentation/findings_category_template.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class FindingsTemplateRepository;

// The signed-in user's findings templates for the profile page: loading, failed with an error
// text, or the list sorted by category. The first read loads it; `invalidate` loads it again.
//
// Writes change the table first and then the held list. A failed write leaves the list as it
// is (an overlapping write that succeeded stays in it); a write that succeeds while no list is
// held (loading or failed) reloads it, so the list never misses a stored change.
class FindingsTemplatesNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QVariantList templates READ templatesForQml NOTIFY changed)

public:
  explicit FindingsTemplatesNotifier(FindingsTemplateRepository& repository,
                                     QObject* parent = nullptr);

  // Starts the first load; later calls keep what is held.
  void ensureLoaded();
  // Loads again when the list has been read; a load that was running then is not adopted.
  void invalidate();
  // Forgets everything (sign-out); the next read loads anew.
  void reset();

  // The held list; none while loading or after a failed load.
  const std::optional<FindingsTemplateList>& current() const { return list_; }
  bool loading() const { return loading_; }
  const QString& errorText() const { return errorText_; }
  // Each template as {"id", "category", "template", "displayLabel"} (an empty label for none).
  QVariantList templatesForQml() const;

  QCoro::Task<FindingsCategoryTemplate> addTemplate(QString category, std::optional<QString> label,
                                                    QString templateText);
  QCoro::Task<FindingsCategoryTemplate> updateTemplate(QString category,
                                                       std::optional<QString> label, QString id,
                                                       QString templateText);
  QCoro::Task<> deleteTemplate(QString id);

signals:
  void changed();

private:
  QCoro::Task<> load(quint64 generation);
  void startLoad();
  void applyWrite(const std::function<void(FindingsTemplateList&)>& change);

  FindingsTemplateRepository& repository_;
  std::optional<FindingsTemplateList> list_;
  QString errorText_;
  bool loading_ = false;
  bool read_ = false;
  quint64 generation_ = 0;  // grows with every load started, so only the newest is adopted
};

}  // namespace tirva
