/*
 * Detects bold parts in a text block's markup and turns the markup into HTML, with one shared
 * pattern so that both agree on what is bold.
 */
#include "app/dictation/dictated_text.h"

#include <QRegularExpression>

namespace tirva {

namespace {

const QRegularExpression& boldPart() {
  static const QRegularExpression pattern(QStringLiteral("\\*([^*\\n]+)\\*"));
  return pattern;
}

}  // namespace

bool containsBoldMarkup(const QString& markup) {
  return boldPart().match(markup).hasMatch();
}

QString toClipboardHtml(const QString& markup) {
  QString html = markup;
  // Ampersands go first, or the one in a new "&lt;" would be escaped again; the <b> tags come
  // later so that they stay tags.
  html.replace(u'&', QStringLiteral("&amp;"))
      .replace(u'<', QStringLiteral("&lt;"))
      .replace(u'>', QStringLiteral("&gt;"));
  html.replace(boldPart(), QStringLiteral("<b>\\1</b>"));
  // Only unpaired asterisks are left by now: "*a* *b" ends as "<b>a</b> b".
  html.remove(u'*');
  html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(u'\n', QStringLiteral("<br>\n"));
  return QStringLiteral("<span style=\"font-family:Arial; font-size:11pt\">") + html +
         QStringLiteral("</span>");
}

}  // namespace tirva
