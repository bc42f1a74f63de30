#include "app/shell/screen_services.h"

#include "app/core/language_state.h"
#include "app/platform/log.h"
#include "app/shell/navigator.h"

#include <QJSValue>
#include <QQmlEngine>

namespace tirva {

ScreenServices::ScreenServices(Navigator& navigator, LanguageState& languageState, QObject* parent)
    : QObject(parent), navigator_(navigator), languageState_(languageState) {
  connect(&languageState_, &LanguageState::languageChanged, this, &ScreenServices::languageChanged);
}

void ScreenServices::addStateFactories(const QList<ScreenStateFactory>& factories) {
  for (const ScreenStateFactory& factory : factories) factories_.insert(factory.screen, factory);
}

QString ScreenServices::language() const {
  return languageState_.language();
}

void ScreenServices::setLanguage(const QString& code) {
  languageState_.setLanguage(code);
}

void ScreenServices::showToast(const QString& kind, const QString& title, int durationMs) {
  emit toastRequested(kind, title, durationMs);
}

QObject* ScreenServices::navigatorObject() const {
  return &navigator_;
}

QObject* ScreenServices::createState(const QString& screen, const QVariant& routeArguments) {
  const auto factory = factories_.constFind(screen);
  if (factory == factories_.constEnd()) {
    logWarning(QStringLiteral("ScreenServices: no state for screen ") + screen);
    return nullptr;
  }
  // Arguments that passed through QML arrive as a script value.
  const QVariant plain = routeArguments.metaType() == QMetaType::fromType<QJSValue>()
                             ? routeArguments.value<QJSValue>().toVariant()
                             : routeArguments;
  QObject* state = factory->create(plain);
  // The page that asked holds the only reference; the state goes with it.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
  return state;
}

}  // namespace tirva
