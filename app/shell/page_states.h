#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace tirva {

// Ties a screen's state to its page. The page goes when the stack lets it go for good (popped,
// replaced, cleared, or the window closed); then a ScreenState's disposal runs once and the
// state is deleted with the page.
class PageStates : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  Q_INVOKABLE void keepWithPage(QObject* state, QObject* page) const;
};

}  // namespace tirva
