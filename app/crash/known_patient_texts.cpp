#include "app/crash/known_patient_texts.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace tirva {

namespace {

// A name found only where no letter continues it, so that "3101Mustermann" (a GDT line) loses
// the name and "Annabell" keeps its letters when "Anna" is known.
QString nameTerm(const QString& name) {
  return QStringLiteral(R"((?<!\p{L}))") + QRegularExpression::escape(name) +
         QStringLiteral(R"((?!\p{L}))");
}

// A name as written and in its other German spelling: "Müller" also as "Mueller", "Groß" as
// "Gross", and the other way round, since logs and practice systems without umlauts write them
// so. Lower-cased: the pattern ignores case.
QStringList nameSpellings(const QString& name) {
  static const std::pair<const char16_t*, const char16_t*> kUmlauts[] = {
      {u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}, {u"ß", u"ss"}};
  const QString lower = name.toLower();
  QString plain = lower;
  QString umlauted = lower;
  for (const auto& [umlaut, letters] : kUmlauts) {
    plain.replace(QString::fromUtf16(umlaut), QString::fromUtf16(letters));
    umlauted.replace(QString::fromUtf16(letters), QString::fromUtf16(umlaut));
  }
  QStringList spellings{name, plain, umlauted};
  spellings.removeDuplicates();
  return spellings;
}

// The ways the application writes a birth date it was given in one of them.
QStringList birthDateForms(const QString& token) {
  static const QRegularExpression dotted(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})$)"));
  static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
  static const QRegularExpression gdt(QStringLiteral(R"(^(\d{2})(\d{2})(\d{4})$)"));
  int day = 0;
  int month = 0;
  QString year;
  if (const auto match = dotted.match(token); match.hasMatch()) {
    day = match.captured(1).toInt();
    month = match.captured(2).toInt();
    year = match.captured(3);
  } else if (const auto isoMatch = iso.match(token); isoMatch.hasMatch()) {
    day = isoMatch.captured(3).toInt();
    month = isoMatch.captured(2).toInt();
    year = isoMatch.captured(1);
  } else if (const auto gdtMatch = gdt.match(token); gdtMatch.hasMatch()) {
    day = gdtMatch.captured(1).toInt();
    month = gdtMatch.captured(2).toInt();
    year = gdtMatch.captured(3);
  } else {
    return {};
  }
  const QString dd = QString::number(day).rightJustified(2, u'0');
  const QString mm = QString::number(month).rightJustified(2, u'0');
  return {dd + u'.' + mm + u'.' + year,
          QString::number(day) + u'.' + QString::number(month) + u'.' + year, dd + mm + year,
          year + u'-' + mm + u'-' + dd};
}

// The alternatives that find the parts of one identifier.
QStringList partTerms(const QString& identifier) {
  static const QRegularExpression separators(QStringLiteral(R"([\s|,;()\[\]]+)"));
  static const QRegularExpression letter(QStringLiteral(R"(\p{L})"));
  static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
  QStringList terms;
  for (const QString& token : identifier.split(separators, Qt::SkipEmptyParts)) {
    // Dates and numbers wherever they stand: a GDT line writes them right after its digits.
    if (const QStringList dates = birthDateForms(token); !dates.isEmpty()) {
      for (const QString& date : dates) terms.append(QRegularExpression::escape(date));
    } else if (token.contains(letter) && token.size() >= 2) {
      for (const QString& spelling : nameSpellings(token)) terms.append(nameTerm(spelling));
    } else if (digits.match(token).hasMatch() && token.size() >= 3) {
      terms.append(QRegularExpression::escape(token));
    }
  }
  return terms;
}

}  // namespace

KnownPatientTexts& KnownPatientTexts::instance() {
  static KnownPatientTexts texts;
  return texts;
}

void KnownPatientTexts::rememberPatient(const QString& identifier) {
  remember({identifier.trimmed(), true});
}

void KnownPatientTexts::rememberText(const QString& text) {
  remember({text.trimmed(), false});
}

void KnownPatientTexts::remember(Entry entry) {
  if (entry.text.isEmpty()) return;
  QMutexLocker lock(&mutex_);
  std::erase(entries_, entry);
  entries_.push_back(std::move(entry));
  while (entries_.size() > std::size_t(kKept)) entries_.pop_front();
  rebuild();
}

void KnownPatientTexts::clear() {
  QMutexLocker lock(&mutex_);
  entries_.clear();
  rebuild();
}

void KnownPatientTexts::rebuild() {
  QStringList terms;
  for (const Entry& entry : entries_) {
    terms.append(QRegularExpression::escape(entry.text));
    if (entry.parts) terms.append(partTerms(entry.text));
  }
  // The longest first, so that a whole title goes before the name inside it.
  std::stable_sort(terms.begin(), terms.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
  terms.removeDuplicates();
  pattern_ = terms.isEmpty()
                 ? QRegularExpression()
                 : QRegularExpression(terms.join(u'|'),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
}

QString KnownPatientTexts::scrub(const QString& text) const {
  QMutexLocker lock(&mutex_);
  if (pattern_.pattern().isEmpty() || text.isEmpty()) return text;
  return QString(text).replace(pattern_, kReplacement);
}

}  // namespace tirva
