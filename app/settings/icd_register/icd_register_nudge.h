#pragma once

#include "app/ui/dialog_outcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DialogHost;
class IcdRegisterVocabulary;
class PreferencesStore;
class ScreenNavigation;

// The hint to upload the practice's ICD register: some installations of a practice system take
// a diagnosis only in the exact wording of the register. Answers `later` or `upload`; closing
// it any other way answers nothing.
class IcdRegisterNudgeState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  enum class Choice { later, upload };
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Settings/IcdRegisterNudgeDialog.qml");

  using QObject::QObject;

  bool isOpen() const { return outcome_.isOpen(); }
  Q_INVOKABLE void later() { answer(Choice::later); }
  Q_INVOKABLE void upload() { answer(Choice::upload); }
  Q_INVOKABLE void dismiss();

  QCoro::Task<std::optional<Choice>> result() { return outcome_.result(); }

signals:
  void closed();

private:
  void answer(std::optional<Choice> choice);

  DialogOutcome<Choice> outcome_;
};

struct IcdRegisterNudgeServices {
  PreferencesStore& preferences;
  DialogHost& dialogs;
  ScreenNavigation& navigator;
  std::function<IcdRegisterVocabulary&()> vocabulary;
};

inline const QString kIcdRegisterNudgeDismissedKey = QStringLiteral("icd_register_nudge_dismissed");
inline const QString kIcdRegisterNudgePvs = QStringLiteral("medistar");

// Shows the hint once to a practice of that system without an active register: either answer
// stores the dismissal, `upload` opens the register page. `isShown` tells whether the page that
// offers it is still shown. Every failure ends it silently.
QCoro::Task<> maybeShowIcdRegisterNudge(IcdRegisterNudgeServices services,
                                        std::function<bool()> isShown, QString pvs);

}  // namespace tirva
