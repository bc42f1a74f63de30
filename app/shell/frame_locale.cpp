/*
 * Keeps Qt's process-wide locale and toolkit texts in step with LanguageState, through apply,
 * which runs once at construction and again on each languageChanged.
 */
#include "app/shell/frame_locale.h"

#include "app/core/language_state.h"
#include "app/platform/base/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tirva {

QString frameLanguageFor(const QString& language) {
  return language == QLatin1String("fr") ? QStringLiteral("fr") : QStringLiteral("de");
}

FrameLocale::FrameLocale(const LanguageState& language, QObject* parent)
    : QObject(parent), language_(language) {
  connect(&language_, &LanguageState::languageChanged, this, &FrameLocale::apply);
  apply();
}

FrameLocale::~FrameLocale() {
  QCoreApplication::removeTranslator(&toolkitTexts_);
}

void FrameLocale::apply() {
  const QString code = frameLanguageFor(language_.language());
  // code_ starts empty, so the first call passes. A change from German to English maps to "de"
  // both times and stops here.
  if (code == code_) return;
  code_ = code;
  QLocale::setDefault(QLocale(code_));
  // Taken out before loading, so a failed load does not leave the old language's texts installed.
  QCoreApplication::removeTranslator(&toolkitTexts_);
  // "qt_<language>" names the toolkit's catalogues of that language (base, QML, controls).
  if (toolkitTexts_.load(QLocale(code_), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&toolkitTexts_);
  } else {
    logWarning(QStringLiteral("FrameLocale: no toolkit translations for ") + code_);
  }
  // Sent even without a catalogue, because the default locale has changed anyway.
  emit localeChanged();
}

}  // namespace tirva
