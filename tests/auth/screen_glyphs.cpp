#include "tests/auth/screen_glyphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tirva::test {

namespace {

const QString kIconFamily = QStringLiteral("Material Icons");
const QList<int> kIconSizes = {18, 20, 24, 36, 48};

bool isTextItem(const QQuickItem* item) {
  return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
         item->inherits("QQuickTextEdit");
}

bool isSymbol(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Symbol_Other:
      return true;
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
      return c > 0x7F;  // "+", "=", "^" are plain text; arrows and dingbats are not
    default:
      return false;
  }
}

// "+" in "+  Hinzufügen": an ASCII sign standing alone, where an icon belongs. (Other symbols
// are reported one by one.)
bool isSignToken(const QString& token) {
  return std::all_of(token.begin(), token.end(), [](QChar c) {
    return c.unicode() < 0x80 &&
           (c.category() == QChar::Symbol_Math || c.category() == QChar::Symbol_Modifier);
  });
}

// The item's named ancestors, nearest last ("page:/mfa/switchDeviceButton"), and its text.
QString describe(const QQuickItem* item, const QString& text) {
  QStringList names;
  for (const QQuickItem* up = item; up && names.size() < 3; up = up->parentItem()) {
    if (!up->objectName().isEmpty()) names.prepend(up->objectName());
  }
  return names.join(u'/') + QStringLiteral(" \"") + text + QLatin1Char('"');
}

QString codePoint(char32_t c) {
  return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

void checkText(const QQuickItem* item, QStringList& problems) {
  const QString text = item->property("text").toString();
  if (text.isEmpty()) return;
  const QFont font = item->property("font").value<QFont>();
  const QString where = describe(item, text);
  if (font.family() == kIconFamily) {
    // A known name draws as one square glyph; an unknown one spells out its letters.
    if (item->implicitWidth() > font.pixelSize() * 1.25)
      problems.append(where + QStringLiteral(": no icon of the set"));
    if (!kIconSizes.contains(font.pixelSize()))
      problems.append(where + QStringLiteral(": icon at ") + QString::number(font.pixelSize()) +
                      QStringLiteral(" px"));
    return;
  }
  const QFontMetricsF metrics(font);
  for (const char32_t c : text.toUcs4()) {
    if (isSymbol(c))
      problems.append(where + QStringLiteral(": symbol ") + codePoint(c));
    else if (!QChar::isSpace(c) && !metrics.inFontUcs4(c))
      problems.append(where + QStringLiteral(": no glyph for ") + codePoint(c));
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (const QString& token : text.split(blanks, Qt::SkipEmptyParts)) {
    if (isSignToken(token))
      problems.append(where + QStringLiteral(": sign \"") + token + QStringLiteral("\" as icon"));
  }
}

void walk(QQuickItem* item, QSet<QQuickItem*>& seen, QStringList& problems) {
  if (!item || seen.contains(item)) return;
  seen.insert(item);
  if (isTextItem(item)) checkText(item, problems);
  for (QQuickItem* child : item->childItems()) walk(child, seen, problems);
}

QStringList windowGlyphProblems(QQuickWindow* window, QQuickItem* page, QSet<QQuickItem*> seen) {
  QStringList problems;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  walk(root, seen, problems);
  // A closed popup's item hangs outside the window; what a Repeater made for it may hang only
  // in the object tree.
  for (QObject* object : page->findChildren<QObject*>()) {
    if (!object->inherits("QQuickPopup")) continue;
    QQuickItem* content = object->property("contentItem").value<QQuickItem*>();
    walk(content && content->parentItem() ? content->parentItem() : content, seen, problems);
    for (QQuickItem* item : object->findChildren<QQuickItem*>()) walk(item, seen, problems);
  }
  return problems;
}

}  // namespace

QStringList glyphProblems(QQuickWindow* window, QQuickItem* page) {
  return windowGlyphProblems(window, page, {});
}

QStringList currentPageGlyphProblems(QQuickWindow* window, QQuickItem* page) {
  // The pages below carry their own tests: marking them seen leaves them out of the walk.
  QSet<QQuickItem*> below;
  QQuickItem* stack = page ? page->parentItem() : nullptr;
  for (QQuickItem* other : stack ? stack->childItems() : QList<QQuickItem*>()) {
    if (other != page && other->objectName().startsWith(QStringLiteral("page:")))
      below.insert(other);
  }
  return windowGlyphProblems(window, page, below);
}

}  // namespace tirva::test
