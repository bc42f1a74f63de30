#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tirva {

// The level of one PCM16 little-endian chunk: RMS of its samples over full scale (0 for fewer
// than two bytes; an odd last byte is ignored). One pass, no copy.
double pcmLevel(const QByteArray& chunk);

// What the one data-rate check of a start concluded.
struct DataRateVerdict {
  // False when the window was too short to judge the rate; the format then stands.
  bool conclusive = false;
  int sampleRate = 0;  // the format to use from now on, when conclusive
  int channels = 0;
  std::optional<QString> alignmentAnomaly;
  std::optional<QString> rateAnomaly;
  qint64 elapsedMs = 0;
  qint64 bytesPerSecond = 0;
  int chunks = 0;
  qint64 bytes = 0;
};

// Measures the bytes per second over the chunks 2 to 6 of a start. Only the bytes that arrive
// after the start mark (the arrival of chunk 2) count, so the rate is bytes over the time they
// took; chunk 2's size is checked for alignment with the others.
class DataRateCheck {
public:
  static constexpr int kLastMeasuredChunk = 6;
  static constexpr qint64 kMinWindowMs = 250;
  static constexpr int kExpectedBytesPerSecond = 32000;

  // Feeds chunk number `chunkNumber` (from 1) that arrived at `nowMs`; answers the verdict
  // once, at the last measured chunk.
  std::optional<DataRateVerdict> feed(int chunkNumber, qsizetype bytes, qint64 nowMs,
                                      std::optional<int> sampleRate, std::optional<int> channels);
  int measuredChunks() const { return static_cast<int>(chunkSizes_.size()); }
  qint64 measuredBytes() const { return bytes_; }

private:
  qint64 startMs_ = 0;
  qint64 bytes_ = 0;
  std::vector<qsizetype> chunkSizes_;
};

// The standard rate nearest to `target` among 16000, 44100, 48000 and 96000 (the higher on a
// tie).
int nearestStandardRate(int target);

}  // namespace tirva
