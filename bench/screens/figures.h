/*
 * Condenses a list of measured times into the few numbers a benchmark prints.
 */
#pragma once

#include <QString>

#include <algorithm>
#include <vector>

namespace tirva::bench {

// Median, 99th percentile and maximum of measured times in milliseconds (nearest rank).
struct Figures {
  double median = 0;
  double p99 = 0;
  double max = 0;
  int count = 0;

  static Figures of(std::vector<double> values) {
    Figures figures;
    figures.count = static_cast<int>(values.size());
    // All figures stay 0; further down, size() - 1 would wrap around.
    if (values.empty()) return figures;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double share) {
      // Adding 0.5 rounds to the nearest index. With 10 values the median takes index 5 (4.5 +
      // 0.5) and p99 index 9 (8.91 + 0.5, cut off), the maximum.
      const auto index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
      return values.at(std::min(index, values.size() - 1));
    };
    figures.median = rank(0.5);
    figures.p99 = rank(0.99);
    figures.max = values.back();
    return figures;
  }
  QString text() const {
    return QStringLiteral("median %1 ms, p99 %2 ms, max %3 ms (%4)")
        .arg(median, 0, 'f', 1)
        .arg(p99, 0, 'f', 1)
        .arg(max, 0, 'f', 1)
        .arg(count);
  }
};

}  // namespace tirva::bench
