// The code search per keystroke over catalogues of 5,000 to 40,000 generated codes (the full
// ICD-10-GM has about 20,000): every prefix of a few typed queries is one search, timed alone;
// the counters give the median and the 99th percentile in microseconds, the label the goal.
// The built-in catalogue keeps umlauts, the register folds them.
// Run: build/bench/codes_bench (a release build for the figures in docs/architecture.md)
#include "app/codes/icd_catalog.h"
#include "app/codes/vocabulary_index.h"
#include "bench/goal_label.h"
#include "tests/codes/synthetic_catalogue.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

using namespace tirva;

namespace {

constexpr int kGoalCodes = 20000;
constexpr double kGoalP99Us = 300;

// Typed as a doctor would: words that start titles, words inside titles, a synonym, codes,
// and words that match nothing (every entry is tested to its end).
const QStringList kTyped{
    "Ohrgeräusch", "chronische otitis", "Kieferhöhle",      "Heiserkeit",    "H66.9",
    "t42.",        "Tinnitus",          "Schwerhoerigkeit", "zungenbändchen"};

// One catalogue of each size, made once.
const IcdCatalogContent& catalogue(int codes) {
  static std::map<int, IcdCatalogContent> made;
  auto found = made.find(codes);
  if (found == made.end())
    found = made.emplace(codes, parseIcdCatalog(test::syntheticIcdCatalogue(codes),
                                                QStringLiteral("synthetic.json")))
                .first;
  return found->second;
}

// The same entries in an index that folds umlauts, as the register builds it.
const VocabularyIndex& registerIndex(int codes) {
  static std::map<int, VocabularyIndex> made;
  auto found = made.find(codes);
  if (found != made.end()) return found->second;
  test::SyntheticRows rows = test::syntheticIcdRows(codes);
  VocabularyIndex built(true);
  built.build(std::move(rows.entries), rows.synonyms);
  return made.emplace(codes, std::move(built)).first->second;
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
  // Per thousand codes, so that the sizes show whether the search grows faster than the list.
  state.counters["p99_us_per_1000_codes"] = at(0.99) * 1000 / static_cast<double>(state.range(0));
  if (state.range(0) == kGoalCodes) {
    bench::labelWithGoal(state, QStringLiteral("search p99"), at(0.99), kGoalP99Us, true,
                         QStringLiteral("us"));
  }
}

void BM_CatalogueSearchPerKeystroke(benchmark::State& state) {
  searchPerKeystroke(state, catalogue(static_cast<int>(state.range(0))).index);
}
BENCHMARK(BM_CatalogueSearchPerKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(kGoalCodes)
    ->Arg(40000);

void BM_RegisterSearchPerKeystroke(benchmark::State& state) {
  searchPerKeystroke(state, registerIndex(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RegisterSearchPerKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(kGoalCodes)
    ->Arg(40000);

// Runs on a worker when a code card opens.
void BM_CatalogueParse(benchmark::State& state) {
  const QByteArray file = test::syntheticIcdCatalogue(kGoalCodes);
  for (auto _ : state) {
    IcdCatalogContent content = parseIcdCatalog(file, QStringLiteral("synthetic.json"));
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_CatalogueParse)->Unit(benchmark::kMillisecond);

}  // namespace
