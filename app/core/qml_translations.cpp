/*
 * Puts the app's string table into Qt's translator chain and fills named values into translated
 * texts; the language is read anew on every lookup.
 */
#include "app/core/qml_translations.h"

#include "app/core/app_strings.h"
#include "app/core/language_state.h"

#include <QCoreApplication>

namespace tirva {

QmlTranslations::QmlTranslations(QQmlEngine& engine, const LanguageState& languageState)
    : languageState_(languageState) {
  QCoreApplication::installTranslator(this);
  // With the engine as receiver, Qt drops the connection when either side is destroyed.
  connect(&languageState, &LanguageState::languageChanged, &engine, &QQmlEngine::retranslate);
}

QmlTranslations::~QmlTranslations() {
  QCoreApplication::removeTranslator(this);
}

QString QmlTranslations::translate(const char*, const char* sourceText, const char*, int) const {
  const QString key = QString::fromUtf8(sourceText);
  // A null QString tells Qt that this translator has no text, so other translators and finally the
  // source text are used.
  return AppStrings::hasKey(key) ? AppStrings(languageState_.language()).tr(key) : QString();
}

QString I18n::withParams(const QString& text, const QVariantMap& parameters) const {
  QMap<QString, QString> values;
  for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
    values.insert(it.key(), it.value().toString());
  }
  return fillParameters(text, values);
}

}  // namespace tirva
