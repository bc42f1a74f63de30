#pragma once

#include "app/consultation/screen/consultation_screen_rule.h"
#include "app/core/app_strings.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConversationUiNotifier;
class MessageBarState;
class ScreenNavigation;
struct ConsultationServices;

// The consultation screen's two actions on the whole patient: its deletion, which closes the
// screen, and the re-run of its categorisation into all categories. A result reaches the form
// only while the screen still shows the patient it was asked for.
class ConsultationPatientActions final : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kMessageDuration{4000};

  struct Screen {
    ConversationUiNotifier& ui;
    MessageBarState& messages;
    ScreenNavigation& navigation;
    ConsultationScreenRule rule;
    std::function<QString()> encryptedName;
  };

  ConsultationPatientActions(ConsultationServices& services, Screen screen, QObject* parent);

  bool isShown() const { return screen_.rule.isShown(); }
  QString deletePatientMessage() const;
  // After the delete confirmation: deletes the patient's row and closes the screen.
  void deletePatient();
  bool isRecategorizing() const { return isRecategorizing_; }
  // The patient is known, a transcript exists, no recording runs and no re-run either.
  bool canRecategorize() const;
  void recategorizeAll();

signals:
  // A re-run began or ended.
  void changed();

private:
  QString patientId() const { return screen_.rule.patientId(); }
  AppStrings strings() const;
  void showMessage(const QString& kind, const QString& text);
  using Self = StateGuard<ConsultationPatientActions>;
  static QCoro::Task<> runDeletePatient(Self self);
  static QCoro::Task<> runRecategorizeAll(Self self);
  void applyRecategorization(const Json& answer, const QString& answeredFor);

  ConsultationServices& services_;
  Screen screen_;
  bool isRecategorizing_ = false;
  bool deleting_ = false;  // a deletion runs; a second confirmation does nothing
};

}  // namespace tirva
