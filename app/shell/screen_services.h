#pragma once

#include "app/ui/screen_state.h"
#include "app/ui/toast_sink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace tirva {

class LanguageState;
class Navigator;

// The one object through which a page reaches the shell. AppWindow hands it to every page as
// the property `services`; a page asks it for its state object (`createState`), which the page
// then owns. The feature folders contribute the factories of their screens' states.
class ScreenServices : public QObject, public ToastSink {
  Q_OBJECT
  Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
  ScreenServices(Navigator& navigator, LanguageState& languageState, QObject* parent = nullptr);

  void addStateFactories(const QList<ScreenStateFactory>& factories);

  QString language() const;

  // The language menu of the unauthenticated screens: stores the choice and applies it at once.
  Q_INVOKABLE void setLanguage(const QString& code);

  void showToast(const QString& kind, const QString& title, int durationMs) override;

  // The state of `screen` (a screen name of the route table), or null for a screen that has
  // no factory.
  Q_INVOKABLE QObject* createState(const QString& screen, const QVariant& routeArguments = {});

signals:
  void languageChanged();
  void toastRequested(const QString& kind, const QString& title, int durationMs);

private:
  QObject* navigatorObject() const;

  Navigator& navigator_;
  LanguageState& languageState_;
  QHash<QString, ScreenStateFactory> factories_;
};

}  // namespace tirva
