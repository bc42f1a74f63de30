#pragma once

#include <QObject>
#include <QString>

namespace tirva {

// Where services open their dialogs over the application window. The dialog gets `state` as
// its `dialogState`, owns it from then on and calls its `dismiss()` when it closes; callers
// wait for the state's outcome, never for the state itself.
class DialogHost {
public:
  virtual ~DialogHost() = default;
  // `qmlFile` is a "qrc:/" address. False when no window shows dialogs; `state` then stays the
  // caller's.
  virtual bool showDialog(QObject* state, const QString& qmlFile) = 0;
};

}  // namespace tirva
