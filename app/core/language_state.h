#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// "de", "fr" or "en" for the operating system's locale; German for any other language.
QString detectSystemLocale(const QLocale& locale = QLocale::system());

// The current user-facing language. Screens bind to `language` and redraw when it changes.
class LanguageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
  static inline const QString kPreferenceKey = QStringLiteral("language");

  // Starts in `initialLanguage` and reads the stored preference in the background.
  static std::unique_ptr<LanguageState> create(PreferencesStore& preferences,
                                               QString initialLanguage = detectSystemLocale());

  const QString& language() const { return language_; }

  // Reads the preference "language" and, when it holds a text, applies it as it is.
  QCoro::Task<> loadLanguagePreference();
  // Stores `language` and applies it; a failed write is logged and the language applies anyway.
  QCoro::Task<> setLanguage(QString language);

signals:
  void languageChanged();

private:
  LanguageState(PreferencesStore& preferences, QString initialLanguage);
  void apply(const QString& language);

  PreferencesStore& preferences_;
  QString language_;
};

}  // namespace tirva
