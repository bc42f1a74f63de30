#pragma once

#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

// What the re-run of one category on a consultation screen reaches outside it.
struct CategoryRerunPorts {
  // The form holds a transcript or a temporary one.
  std::function<bool()> hasTranscript;
  // PatientFormService::applyRegeneratedField: true when the form took the answer.
  std::function<bool(const QString& key, const Json& answer, const QString& patientId)> apply;
  // The backend's re-run (RerunCategorizationService::rerun with the screen's two styles).
  std::function<QCoro::Task<Json>(QString patientId, QStringList categories)> rerun;
  std::function<QString()> patientId;
  std::function<bool()> isShown;
  // A message bar: kind ("success", "warning", "error"), translation key, its parameters.
  std::function<void(const QString& kind, const QString& key, const QString& parameter,
                     const QString& value)>
      showMessage;
  // The categories whose re-run is under way changed (the cards show it).
  std::function<void(const QSet<QString>&)> regeneratingChanged;
};

// A documentation card's "derive this category again": asks the backend for the one category
// from the saved transcript and lets only that field take the answer, and only while the
// screen still shows the patient it was asked for. Cards may re-run side by side.
class CategoryRerun : public QObject {
  Q_OBJECT
public:
  explicit CategoryRerun(CategoryRerunPorts ports, QObject* parent = nullptr);

  // Completes when the re-run has ended.
  QCoro::Task<> recategorizeCategory(QString key);
  const QSet<QString>& regenerating() const { return regenerating_; }
  // While the screen is shown; the guard of the re-run asks it.
  bool isShown() const { return ports_.isShown(); }

private:
  using Self = StateGuard<CategoryRerun>;
  static QCoro::Task<> rerunCategory(Self self, QString key);
  void setRegenerating(const QString& key, bool running);

  CategoryRerunPorts ports_;
  QSet<QString> regenerating_;
};

}  // namespace tirva
