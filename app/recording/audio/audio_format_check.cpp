/*
 * Measures the loudness of PCM16 chunks and judges from their arrival rate whether a stream has
 * the expected format. DataRateCheck::feed collects state from call to call: chunk 2 starts the
 * clock, chunks 3 to 6 add their bytes, and the last one turns the total into a verdict. A rate
 * well above 32000 B/s is translated into a likely sample rate and channel count, with
 * nearestStandardRate rounding the guess.
 */
#include "app/recording/audio/audio_format_check.h"

#include <QtEndian>

#include <array>
#include <cmath>
#include <cstdlib>

namespace tirva {

double pcmLevel(const QByteArray& chunk) {
  const qsizetype samples = chunk.size() / 2;
  if (samples == 0) return 0;
  const auto* data = reinterpret_cast<const uchar*>(chunk.constData());
  double sumSquares = 0;
  for (qsizetype i = 0; i < samples; ++i) {
    const double sample = qFromLittleEndian<qint16>(data + 2 * i);
    sumSquares += sample * sample;
  }
  // Dividing by 32768 puts the result between 0 and 1; samples of 16384 and -16384 give 0.5.
  return std::sqrt(sumSquares / static_cast<double>(samples)) / 32768.0;
}

int nearestStandardRate(int target) {
  constexpr std::array<int, 4> kRates = {16000, 44100, 48000, 96000};
  int best = kRates.front();
  for (int rate : kRates) {
    // Ascending order: "<=" lets the higher rate win a tie.
    if (std::abs(rate - target) <= std::abs(best - target)) best = rate;
  }
  return best;
}

std::optional<DataRateVerdict> DataRateCheck::feed(int chunkNumber, qsizetype bytes, qint64 nowMs,
                                                   std::optional<int> sampleRate,
                                                   std::optional<int> channels) {
  if (chunkNumber < 2 || chunkNumber > kLastMeasuredChunk) return std::nullopt;
  chunkSizes_.push_back(bytes);
  if (chunkNumber == 2) {
    // The start mark: this chunk's bytes arrived before the window and are not counted.
    startMs_ = nowMs;
    return std::nullopt;
  }
  // With 3200 bytes every 100 ms, chunks 3 to 6 bring 12800 bytes in 400 ms, which is 32000 B/s
  // and a ratio of 1.
  bytes_ += bytes;
  if (chunkNumber < kLastMeasuredChunk) return std::nullopt;

  DataRateVerdict verdict;
  verdict.chunks = measuredChunks();
  verdict.bytes = bytes_;
  verdict.elapsedMs = nowMs - startMs_;
  for (qsizetype size : chunkSizes_) {
    if (size % 2 == 0) continue;
    verdict.alignmentAnomaly =
        QStringLiteral("Chunk size %1 not aligned to 2-byte PCM16 block").arg(size);
    break;
  }
  // Too short a window leaves conclusive false and the format fields 0, though an alignment
  // anomaly is still passed on.
  if (verdict.elapsedMs < kMinWindowMs) return verdict;

  verdict.conclusive = true;
  const double rate = static_cast<double>(bytes_) * 1000.0 / static_cast<double>(verdict.elapsedMs);
  const double ratio = rate / kExpectedBytesPerSecond;
  verdict.bytesPerSecond = std::llround(rate);
  const QString details =
      QStringLiteral("source=byte_rate, chunks=%1, observed=%2 B/s, elapsed=%3ms")
          .arg(verdict.chunks)
          .arg(verdict.bytesPerSecond)
          .arg(verdict.elapsedMs);
  const QString prefix = QStringLiteral("Data rate %1 B/s is %2x expected %3 B/s - ")
                             .arg(verdict.bytesPerSecond)
                             .arg(ratio, 0, 'f', 1)
                             .arg(kExpectedBytesPerSecond);
  if (ratio > 1.7 && ratio <= 2.5) {
    verdict.sampleRate = 16000;
    verdict.channels = 2;
    verdict.rateAnomaly = prefix + QStringLiteral("possible stereo forcing (%1)").arg(details);
  } else if (ratio > 2.5) {
    // 96000 B/s is ratio 3 and reads as 48000 Hz mono; 192000 B/s is ratio 6, halved over two
    // channels to 48000 Hz again.
    verdict.channels = ratio > 5 ? 2 : 1;
    verdict.sampleRate =
        nearestStandardRate(static_cast<int>(std::lround(ratio / verdict.channels * 16000)));
    verdict.rateAnomaly = prefix + QStringLiteral("possible sample rate mismatch (%1Hz %2ch) (%3)")
                                       .arg(verdict.sampleRate)
                                       .arg(verdict.channels)
                                       .arg(details);
  } else {
    // Ratios up to 1.7, slow streams included, keep the given format; unknown parts become 16000
    // Hz mono.
    verdict.sampleRate = sampleRate.value_or(16000);
    verdict.channels = channels.value_or(1);
  }
  return verdict;
}

}  // namespace tirva
