#pragma once

#include "app/shell/frame_locale.h"
#include "app/ui/dialog_host.h"
#include "app/ui/screen_state.h"
#include "app/ui/toast_sink.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

namespace tirva {

class LanguageState;
class Navigator;

// The one object through which a page reaches the shell. AppWindow hands it to every page as
// the property `services`; a page asks it for its state object (`createState`), which then
// lives and is disposed with the page. The feature folders contribute the factories of their
// screens' states. The window takes its locale from here, and its `DialogHost` shows the
// dialogs that services open.
class ScreenServices : public QObject, public ToastSink, public DialogHost {
  Q_OBJECT
  Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)
  Q_PROPERTY(QLocale locale READ locale NOTIFY localeChanged)

public:
  ScreenServices(Navigator& navigator, LanguageState& languageState, QObject* parent = nullptr);

  void addStateFactories(const QList<ScreenStateFactory>& factories);
  // A part that one folder contributes to a named place of another folder's page (the home
  // screen's app bar), so that the page imports nothing of the folder that fills it.
  void addPagePart(const QString& place, const QString& qmlFile);

  QString language() const;
  QLocale locale() const { return frameLocale_.locale(); }

  // The language menu of the unauthenticated screens: stores the choice and applies it at once.
  Q_INVOKABLE void setLanguage(const QString& code);

  using ToastSink::showToast;
  void showToast(const QString& kind, const QString& title, const QString& text,
                 int durationMs) override;
  // Hands `state` to the window's DialogHost, which releases it when the dialog has closed.
  bool showDialog(QObject* state, const QString& qmlFile) override;
  // The DialogHost's release of a state it was handed (QML cannot delete a C++ object).
  Q_INVOKABLE void releaseDialogState(QObject* state);

  // The state of `screen` (a screen name of the route table) for the current route, made with
  // that route's arguments; null for a screen that has no factory.
  Q_INVOKABLE QObject* createState(const QString& screen);
  // Whether `screen` has a state factory; a screen without one shows the route's placeholder.
  Q_INVOKABLE bool hasScreen(const QString& screen) const { return factories_.contains(screen); }
  // The QML file of the part for `place`; empty when the run puts nothing there.
  Q_INVOKABLE QString pagePart(const QString& place) const { return pageParts_.value(place); }

signals:
  void languageChanged();
  void localeChanged();
  void toastRequested(const QString& kind, const QString& title, const QString& text,
                      int durationMs);
  void dialogRequested(QObject* dialogState, const QString& qmlFile);

private:
  QObject* navigatorObject() const;

  Navigator& navigator_;
  LanguageState& languageState_;
  FrameLocale frameLocale_;
  QHash<QString, ScreenStateFactory> factories_;
  QHash<QString, QString> pageParts_;
};

}  // namespace tirva
