#pragma once

#include <benchmark/benchmark.h>

#include <QString>

namespace tirva::bench {

// Labels a benchmark's run with its figure beside its goal, "met" or "MISSED", so that a run of
// every bench shows at a glance what moved.
inline void labelWithGoal(benchmark::State& state, const QString& figure, double value, double goal,
                          bool atMost, const QString& unit) {
  const bool met = atMost ? value <= goal : value >= goal;
  state.SetLabel(QStringLiteral("%1 %2 %3 (goal %4 %5 %3): %6")
                     .arg(figure)
                     .arg(value, 0, 'f', value < 10 ? 2 : 0)
                     .arg(unit)
                     .arg(atMost ? QStringLiteral("<=") : QStringLiteral(">="))
                     .arg(goal, 0, 'f', goal < 10 ? 2 : 0)
                     .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"))
                     .toStdString());
}

}  // namespace tirva::bench
