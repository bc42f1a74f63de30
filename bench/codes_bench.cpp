// The code search per keystroke over a catalogue of the full ICD-10-GM's size (20,000 generated
// codes): every prefix of a few typed queries is one search, timed alone; the counters give the
// median and the 99th percentile in microseconds. The built-in catalogue keeps umlauts, the
// register folds them.
// Run: build/bench/codes_bench (a release build for the figures in docs/architecture.md)
#include "app/codes/icd_catalog.h"
#include "app/codes/vocabulary_index.h"
#include "tests/codes/synthetic_catalogue.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

using namespace tirva;

namespace {

constexpr int kCodes = 20000;

// Typed as a doctor would: words that start titles, words inside titles, a synonym, codes,
// and words that match nothing (every entry is tested to its end).
const QStringList kTyped{
    "Ohrgeräusch", "chronische otitis", "Kieferhöhle",      "Heiserkeit",    "H66.9",
    "t42.",        "Tinnitus",          "Schwerhoerigkeit", "zungenbändchen"};

const IcdCatalogContent& catalogue() {
  static const IcdCatalogContent content =
      parseIcdCatalog(test::syntheticIcdCatalogue(kCodes), QStringLiteral("synthetic.json"));
  return content;
}

// The same entries in an index that folds umlauts, as the register builds it.
const VocabularyIndex& registerIndex() {
  static const VocabularyIndex index = [] {
    const Json document = Json::parse(test::syntheticIcdCatalogue(kCodes).toStdString());
    QList<BillingCodeEntry> entries;
    QList<QStringList> synonyms;
    for (const Json& code : document.at("codes")) {
      entries.append({code.at("code").get<QString>(), code.at("klassentitel").get<QString>()});
      QStringList terms;
      if (code.contains("synonyms")) {
        for (const Json& synonym : code.at("synonyms")) terms << synonym.get<QString>();
      }
      synonyms.append(terms);
    }
    VocabularyIndex built(true);
    built.build(entries, synonyms);
    return built;
  }();
  return index;
}

void searchPerKeystroke(benchmark::State& state, const VocabularyIndex& index) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> micros;
  for (auto _ : state) {
    for (const QString& query : kTyped) {
      for (qsizetype length = 1; length <= query.size(); ++length) {
        const QString typed = query.left(length);
        const Clock::time_point start = Clock::now();
        QList<BillingCodeEntry> found = index.search(typed);
        const Clock::time_point end = Clock::now();
        benchmark::DoNotOptimize(found);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[static_cast<size_t>(share * static_cast<double>(micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["keystrokes"] = static_cast<double>(micros.size());
}

void BM_CatalogueSearchPerKeystroke(benchmark::State& state) {
  searchPerKeystroke(state, catalogue().index);
}
BENCHMARK(BM_CatalogueSearchPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_RegisterSearchPerKeystroke(benchmark::State& state) {
  searchPerKeystroke(state, registerIndex());
}
BENCHMARK(BM_RegisterSearchPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_CatalogueParse(benchmark::State& state) {
  const QByteArray file = test::syntheticIcdCatalogue(kCodes);
  for (auto _ : state) {
    IcdCatalogContent content = parseIcdCatalog(file, QStringLiteral("synthetic.json"));
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_CatalogueParse)->Unit(benchmark::kMillisecond);

}  // namespace
