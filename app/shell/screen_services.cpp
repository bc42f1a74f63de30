/*
 * Connects pages with the shell: it passes language and locale changes on as its own signals,
 * sends requests for toasts and dialogs out as signals, and makes the state of a screen from a
 * registered factory. Factories must be added before a page asks for its state. A dialog's state
 * becomes a child of this object until it is released, while a screen's state is left to the QML
 * engine at first.
 */
#include "app/shell/screen_services.h"

#include "app/core/language_state.h"
#include "app/platform/base/log.h"
#include "app/shell/navigator.h"

#include <QMetaMethod>
#include <QQmlEngine>

namespace tirva {

ScreenServices::ScreenServices(Navigator& navigator, LanguageState& languageState, QObject* parent)
    : QObject(parent),
      navigator_(navigator),
      languageState_(languageState),
      frameLocale_(languageState) {
  connect(&languageState_, &LanguageState::languageChanged, this, &ScreenServices::languageChanged);
  connect(&frameLocale_, &FrameLocale::localeChanged, this, &ScreenServices::localeChanged);
}

void ScreenServices::addStateFactories(const QList<ScreenStateFactory>& factories) {
  // A later factory for the same screen replaces the earlier one.
  for (const ScreenStateFactory& factory : factories) factories_.insert(factory.screen, factory);
}

QString ScreenServices::language() const {
  return languageState_.language();
}

void ScreenServices::setLanguage(const QString& code) {
  languageState_.setLanguage(code);
}

void ScreenServices::showToast(const QString& kind, const QString& title, const QString& text,
                               int durationMs) {
  emit toastRequested(kind, title, text, durationMs);
}

bool ScreenServices::showDialog(QObject* state, const QString& qmlFile) {
  // With no receiver connected the dialog is refused before the state gets a new parent, so the
  // state stays with the caller.
  if (!isSignalConnected(QMetaMethod::fromSignal(&ScreenServices::dialogRequested))) return false;
  state->setParent(this);
  emit dialogRequested(state, qmlFile);
  return true;
}

void ScreenServices::releaseDialogState(QObject* state) {
  // A state that has been given another parent is left alone. deleteLater() waits for the event
  // loop, so the code that is running now can still finish with the object.
  if (state && state->parent() == this) state->deleteLater();
}

QObject* ScreenServices::navigatorObject() const {
  return &navigator_;
}

void ScreenServices::addPagePart(const QString& place, const QString& qmlFile) {
  pageParts_.insert(place, qmlFile);
}

QObject* ScreenServices::createState(const QString& screen) {
  const auto factory = factories_.constFind(screen);
  if (factory == factories_.constEnd()) {
    logWarning(QStringLiteral("ScreenServices: no state for screen ") + screen);
    return nullptr;
  }
  // The arguments are those of the top route, so a page must ask while its own route is on top.
  // With an empty stack the factory gets an invalid QVariant.
  const Route* route = navigator_.current();
  QObject* state = factory->create(route ? route->arguments : QVariant());
  // Until the shell ties it to its page, the page that asked holds the only reference.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
  return state;
}

}  // namespace tirva
