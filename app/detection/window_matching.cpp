/*
 * Scores window titles against a recorded title and picks one only when the result is clear.
 * bestMatchIndex rates each candidate with titleSimilarity, which blends shared words with a
 * shared beginning, and hands the scores to clearBestIndex for the thresholds.
 * allWindowsSamePatient is a separate check that compares names by key. Apart from the compiled
 * patterns, nothing is kept between calls.
 */
#include "app/detection/window_matching.h"

#include "app/detection/ecma_regex.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tirva {

namespace {

QSet<QString> tokensOf(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[^a-z0-9äöüß-]+"));
  static const QRegularExpression digitsAndHyphens(QStringLiteral(R"(^[\d-]+\z)"));
  QSet<QString> tokens;
  // Lower-casing has to come before the split: the separator class lists only lower-case letters,
  // so a capital would cut a word apart.
  for (const QString& piece : text.toLower().split(separators, Qt::SkipEmptyParts))
    if (!digitsAndHyphens.match(piece).hasMatch()) tokens.insert(piece);
  return tokens;
}

double diceCoefficient(const QSet<QString>& a, const QSet<QString>& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  const qsizetype common = QSet<QString>(a).intersect(b).size();
  // Twice the shared words over the sum of both set sizes: sets of 3 and 2 words that share 2 give
  // 4 / 5 = 0.8.
  return 2.0 * static_cast<double>(common) / static_cast<double>(a.size() + b.size());
}

QString normalised(const QString& text) {
  static const QRegularExpression spaces = ecma::regex(QStringLiteral(R"(\s+)"));
  return ecma::trimmed(text.toLower().replace(spaces, QStringLiteral(" ")));
}

double prefixRatio(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  const qsizetype shorter = std::min(a.size(), b.size());
  qsizetype same = 0;
  while (same < shorter && a[same] == b[same]) ++same;
  return static_cast<double>(same) / static_cast<double>(std::max(a.size(), b.size()));
}

}  // namespace

double titleSimilarity(const QString& candidate, const QString& reference) {
  return 0.7 * diceCoefficient(tokensOf(candidate), tokensOf(reference)) +
         0.3 * prefixRatio(normalised(candidate), normalised(reference));
}

std::optional<qsizetype> clearBestIndex(const QList<double>& scores) {
  if (scores.isEmpty()) return std::nullopt;
  qsizetype best = 0;
  for (qsizetype i = 1; i < scores.size(); ++i)
    if (scores[i] > scores[best]) best = i;
  // Starting at 0 lets a lone score pass on kMinimumScore alone. Scores of 0.8 and 0.7 lead by
  // only 0.1, which is below 0.15, so there is no answer; two equal best scores fail the same way.
  double runnerUp = 0;
  for (qsizetype i = 0; i < scores.size(); ++i)
    if (i != best) runnerUp = std::max(runnerUp, scores[i]);
  if (scores[best] >= kMinimumScore && scores[best] - runnerUp >= kMinimumLead) return best;
  return std::nullopt;
}

std::optional<qsizetype> bestMatchIndex(const QStringList& candidates,
                                        const std::optional<QString>& reference) {
  if (candidates.isEmpty() || !reference || ecma::trimmed(*reference).isEmpty())
    return std::nullopt;
  // A lone candidate is taken without scoring, however little it resembles the reference.
  if (candidates.size() == 1) return 0;
  QList<double> scores;
  for (const QString& candidate : candidates) scores << titleSimilarity(candidate, *reference);
  return clearBestIndex(scores);
}

bool allWindowsSamePatient(const QStringList& names,
                           const std::function<QString(const QString&)>& nameKey) {
  if (names.isEmpty()) return false;
  const auto keyOf = [&](const QString& name) { return nameKey(name).toLower().trimmed(); };
  const QString first = keyOf(names.front());
  // A single name gives true, because the range after it is empty.
  return std::all_of(names.begin() + 1, names.end(),
                     [&](const QString& name) { return keyOf(name) == first; });
}

}  // namespace tirva
