/*
 * Turns decoded URL query items into a RestQuery. parseRestQuery handles each item by its key, and
 * a key that is not a reserved word is taken as a column with a condition. Lists go through
 * splitTopLevel, which leaves nested groups and quoted text whole, so that parseGroup and
 * parseMember can descend one level at a time. Malformed input leaves through parseFailure as an
 * exception, so no half-parsed query is returned.
 */
#include "devstack/hosted/rest_query.h"

#include "devstack/hosted/api_exchange.h"

namespace devstack {

namespace {

[[noreturn]] void parseFailure(const QString& what) {
  throw ApiFailure(400, QStringLiteral("PGRST100"), QStringLiteral("failed to parse ") + what);
}

// Splits at top-level commas; parentheses nest, double quotes (with \ escapes) hide commas.
QStringList splitTopLevel(const QString& text) {
  // Quotes and escapes stay in the parts for a later unquote. The text a,or(b.eq.1,c.eq.2),"x,y"
  // gives three parts. Empty text gives one empty part, not none.
  QStringList parts;
  QString current;
  int depth = 0;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // An escaped character is copied together with its backslash, so \" does not end the quoted
    // stretch.
    if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
      current += c;
      current += text[++i];
      continue;
    }
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('(')) ++depth;
    if (!quoted && c == QLatin1Char(')')) --depth;
    if (!quoted && depth == 0 && c == QLatin1Char(',')) {
      parts.append(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (quoted || depth != 0) parseFailure(QStringLiteral("list: unbalanced quotes or brackets"));
  parts.append(current);
  return parts;
}

QString unquote(const QString& value) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
    return value;
  QString text;
  for (int i = 1; i < value.size() - 1; ++i) {
    // The bound leaves out the closing quote, so a backslash right before it is kept as text.
    if (value[i] == QLatin1Char('\\') && i + 1 < value.size() - 1) ++i;
    text += value[i];
  }
  return text;
}

SelectItem parseSelectItem(const QString& item) {
  if (item.isEmpty()) parseFailure(QStringLiteral("select: empty item"));
  if (item.contains(QLatin1Char('(')) || item.contains(QStringLiteral("::"))) {
    parseFailure(QStringLiteral("select: embedded resources and casts are not supported"));
  }
  SelectItem parsed;
  QString rest = item;
  // The alias is cut off at the first colon, before the arrows are looked for.
  if (const int colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
    parsed.alias = rest.left(colon);
    rest = rest.mid(colon + 1);
  }
  // col->a->>b: the first piece is the column, each arrow opens one key.
  int arrow = rest.indexOf(QStringLiteral("->"));
  // For n:a->b->>c the alias is n, the column a and the keys are b and c, with lastAsText true
  // from the second arrow.
  parsed.column = arrow < 0 ? rest : rest.left(arrow);
  while (arrow >= 0) {
    // A search for -> also finds the start of ->>, so the third character decides how far to skip.
    const bool asText = rest.mid(arrow, 3) == QLatin1String("->>");
    const int start = arrow + (asText ? 3 : 2);
    const int next = rest.indexOf(QStringLiteral("->"), start);
    const QString key = rest.mid(start, next < 0 ? -1 : next - start);
    if (key.isEmpty()) parseFailure(QStringLiteral("select: empty JSON key"));
    parsed.jsonKeys.append(key);
    // Overwritten at each arrow, so the kind of the last one remains.
    parsed.lastAsText = asText;
    arrow = next;
  }
  // Without an alias a JSON path is named after its last key: a->b becomes b.
  if (parsed.alias.isEmpty() && !parsed.jsonKeys.isEmpty()) parsed.alias = parsed.jsonKeys.last();
  return parsed;
}

// Reads "not.eq.5" as a negated eq with the value 5. Only the first dot after the optional "not."
// separates operator and value, so "eq.1.5" keeps 1.5 whole.
RestFilter parseCondition(const QString& column, const QString& expression) {
  RestFilter filter;
  filter.column = column;
  QString rest = expression;
  if (rest.startsWith(QLatin1String("not."))) {
    filter.negated = true;
    rest = rest.mid(4);
  }
  const int dot = rest.indexOf(QLatin1Char('.'));
  // A dot at position 0 would mean an empty operator, so it fails like a missing dot.
  if (dot <= 0) parseFailure(QStringLiteral("filter: ") + column);
  filter.op = rest.left(dot);
  filter.value = rest.mid(dot + 1);
  static const QStringList kOperators{"eq",  "neq",  "gt",    "gte", "lt",
                                      "lte", "like", "ilike", "is",  "in"};
  if (!kOperators.contains(filter.op))
    parseFailure(QStringLiteral("filter operator: ") + filter.op);
  // The list of "in" keeps its quotes, because parseInList needs them to tell separating commas
  // from commas inside a value.
  if (filter.op != QLatin1String("in")) filter.value = unquote(filter.value);
  return filter;
}

// Declared ahead because parseGroup and parseMember call each other for nested groups.
RestFilter parseGroup(bool any, bool negated, const QString& body);

// One member of a group: "col.op.value", "and(...)", "not.or(...)".
RestFilter parseMember(const QString& member) {
  QString rest = member;
  bool negated = false;
  // Here "not." is taken off only in front of a group. A negated condition has it after the
  // column, as in a.not.eq.1, and parseCondition reads it there.
  if (rest.startsWith(QLatin1String("not.")) && (rest.mid(4).startsWith(QLatin1String("and(")) ||
                                                 rest.mid(4).startsWith(QLatin1String("or(")))) {
    negated = true;
    rest = rest.mid(4);
  }
  for (const QString& group : {QStringLiteral("and"), QStringLiteral("or")}) {
    if (rest.startsWith(group + QLatin1Char('('))) {
      // Only the word is cut off; the opening bracket stays, since parseGroup expects it.
      return parseGroup(group == QLatin1String("or"), negated, rest.mid(group.size()));
    }
  }
  const int dot = rest.indexOf(QLatin1Char('.'));
  if (dot <= 0) parseFailure(QStringLiteral("logic tree member: ") + member);
  return parseCondition(rest.left(dot), rest.mid(dot + 1));
}

// The body (a.eq.1,or(b.gt.2,c.lt.0)) gives a group of two children, a condition and a nested
// group. An empty "()" fails, because its single empty member has no dot.
RestFilter parseGroup(bool any, bool negated, const QString& body) {
  if (!body.startsWith(QLatin1Char('(')) || !body.endsWith(QLatin1Char(')'))) {
    parseFailure(QStringLiteral("logic tree: expected (...)"));
  }
  RestFilter group;
  group.kind = any ? RestFilter::Kind::anyOf : RestFilter::Kind::allOf;
  group.negated = negated;
  for (const QString& member : splitTopLevel(body.mid(1, body.size() - 2))) {
    group.children.push_back(parseMember(member));
  }
  return group;
}

qint64 parseCount(const QString& key, const QString& value) {
  bool ok = false;
  // toLongLong clears `ok` for text that is no number and for values beyond 64 bits, so both are
  // refused along with negative counts.
  const qint64 count = value.toLongLong(&ok);
  if (!ok || count < 0) parseFailure(key + QStringLiteral(": ") + value);
  return count;
}

}  // namespace

QStringList parseInList(const QString& list) {
  if (!list.startsWith(QLatin1Char('(')) || !list.endsWith(QLatin1Char(')'))) {
    parseFailure(QStringLiteral("in: expected (...)"));
  }
  QStringList values;
  const QString inner = list.mid(1, list.size() - 2);
  // Needed because splitTopLevel would answer one empty value for empty text; "()" has to mean no
  // values.
  if (inner.isEmpty()) return values;
  for (const QString& value : splitTopLevel(inner)) values.append(unquote(value));
  return values;
}

// Repeated keys differ in effect: select, order and filters add up, so a=gte.1 with a=lt.5 makes a
// range, while the last limit, offset or on_conflict replaces earlier ones.
RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items) {
  RestQuery query;
  for (const auto& [key, value] : items) {
    if (key == QLatin1String("select")) {
      for (const QString& item : splitTopLevel(value))
        query.select.push_back(parseSelectItem(item));
    } else if (key == QLatin1String("order")) {
      for (const QString& item : splitTopLevel(value)) {
        const QStringList parts = item.split(QLatin1Char('.'));
        // Ascending unless told otherwise. nullsFirst stays unset without a word on nulls, which
        // keeps "not stated" apart from nullslast. For due.desc.nullslast the result is descending
        // with nullsFirst false.
        RestOrder order{parts.front(), true, std::nullopt};
        for (qsizetype i = 1; i < parts.size(); ++i) {
          if (parts[i] == QLatin1String("asc"))
            order.ascending = true;
          else if (parts[i] == QLatin1String("desc"))
            order.ascending = false;
          else if (parts[i] == QLatin1String("nullsfirst"))
            order.nullsFirst = true;
          else if (parts[i] == QLatin1String("nullslast"))
            order.nullsFirst = false;
          else
            parseFailure(QStringLiteral("order: ") + item);
        }
        query.order.push_back(order);
      }
    } else if (key == QLatin1String("limit")) {
      query.limit = parseCount(key, value);
    } else if (key == QLatin1String("offset")) {
      query.offset = parseCount(key, value);
    } else if (key == QLatin1String("on_conflict")) {
      query.onConflict = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (key == QLatin1String("or") || key == QLatin1String("and")) {
      query.filters.push_back(parseGroup(key == QLatin1String("or"), false, value));
    } else if (key == QLatin1String("not.or") || key == QLatin1String("not.and")) {
      // The key itself carries the negation here, so the value is the same bracketed list as for a
      // plain group.
      query.filters.push_back(parseGroup(key == QLatin1String("not.or"), true, value));
    } else {
      query.filters.push_back(parseCondition(key, value));
    }
  }
  return query;
}

}  // namespace devstack
