#pragma once

#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <deque>

namespace tirva {

// The patients the application knows right now (the open consultation's, the last one imported,
// the practice system's window title just read), so that crash reports lose their names in every
// form the application writes them, where no pattern would find them: each name on its own (the
// display name, GDT fields, the name key; with umlauts and as ue/oe/ae/ss), the birth date as
// "05.03.1980", "5.3.1980", "05031980" and "1980-03-05", the patient number, and a window title as
// written. Only the last few are kept, and sign-out forgets them. Safe to use from any thread.
class KnownPatientTexts {
public:
  static constexpr int kKept = 8;
  static inline const QString kReplacement = QStringLiteral("[patient]");

  static KnownPatientTexts& instance();

  // An identifier in any of its forms ("Last | First | DD.MM.YYYY | number", "Last, First
  // d.m.yyyy", a display name): each of its parts is scrubbed.
  void rememberPatient(const QString& identifier);
  // A text that shows a patient, such as a window title: scrubbed as written.
  void rememberText(const QString& text);
  void clear();

  // `text` with every known part replaced by "[patient]"; matches ignore letter case.
  QString scrub(const QString& text) const;

private:
  struct Entry {
    QString text;
    bool parts = false;  // scrubbed by its parts, not only as written
    bool operator==(const Entry&) const = default;
  };
  void remember(Entry entry);
  void rebuild();

  mutable QMutex mutex_;
  std::deque<Entry> entries_;
  QRegularExpression pattern_;  // invalid while nothing is known
};

}  // namespace tirva
