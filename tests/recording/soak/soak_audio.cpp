/*
 * Builds numbered audio chunks from a looped sample and checks a received stream against them. The
 * bytes of a chunk follow from its number alone, so the ledger rebuilds what it expects instead of
 * keeping the capture. Pieces go in by arrival order and add to running counts; the final check
 * works on a copy and adds the chunks missing at the end.
 */
#include "tests/recording/soak/soak_audio.h"

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/errors.h"

#include <QtEndian>

#include <algorithm>

namespace tirva::test {

namespace {

constexpr int kStampBytes = 8;

quint32 stampOf(const char* chunk) {
  return qFromLittleEndian<quint32>(chunk);
}

}  // namespace

SoakAudio::SoakAudio(const QString& assetFolder)
    : samples_(readPcmFile(assetFolder + QStringLiteral("/test_audio.pcm"))) {
  // Whole samples only, so every loop starts on a sample.
  samples_.truncate(samples_.size() & ~qsizetype{1});
  if (samples_.size() < kChunkBytes)
    throw AudioCaptureError(QStringLiteral("test audio too short"));
}

QByteArray SoakAudio::chunk(quint32 number) const {
  QByteArray chunk;
  chunk.reserve(kChunkBytes);
  // Position in the endless loop. With a 4000-byte sample, chunk 1 starts at 3200, takes the last
  // 800 bytes and then 2400 from the start.
  qsizetype offset = (qsizetype{number} * kChunkBytes) % samples_.size();
  while (chunk.size() < kChunkBytes) {
    const qsizetype take =
        std::min<qsizetype>(kChunkBytes - chunk.size(), samples_.size() - offset);
    chunk.append(samples_.constData() + offset, take);
    offset = 0;
  }
  // The number twice: four samples of a faint click, and a check that the stamp is one.
  qToLittleEndian<quint32>(number, chunk.data());
  // Silence would otherwise pass for the stamp of chunk 0; eight zero bytes fail because the
  // complement of 0 is all ones.
  qToLittleEndian<quint32>(~number, chunk.data() + 4);
  return chunk;
}

void AudioLedger::problem(const QString& text) {
  if (check_.firstProblem.isEmpty()) check_.firstProblem = text;
}

void AudioLedger::take(const QByteArray& received) {
  if (received.size() % SoakAudio::kChunkBytes != 0)
    problem(QStringLiteral("received %1 bytes, not whole chunks").arg(received.size()));
  for (qsizetype at = 0; at + SoakAudio::kChunkBytes <= received.size();
       at += SoakAudio::kChunkBytes) {
    ++check_.receivedChunks;
    const char* bytes = received.constData() + at;
    const quint32 number = stampOf(bytes);
    const bool stamped = qFromLittleEndian<quint32>(bytes + 4) == ~number;
    if (!stamped ||
        audio_.chunk(number) != QByteArray::fromRawData(bytes, SoakAudio::kChunkBytes)) {
      ++check_.corrupt;
      problem(
          QStringLiteral("received chunk %1 is not a captured chunk").arg(check_.receivedChunks));
      continue;
    }
    if (seen_.size() <= number) seen_.resize(number + 1);
    // Checked before the order, so a second copy of a late chunk cannot lower the missing count
    // twice.
    if (seen_[number]) {
      ++check_.duplicates;
      problem(QStringLiteral("chunk %1 arrived twice").arg(number));
      continue;
    }
    seen_[number] = true;
    if (number < expected_) {
      // Counted as missing when its successor came; it came after all, late.
      ++check_.reorders;
      --check_.missingChunks;
      problem(QStringLiteral("chunk %1 arrived after chunk %2").arg(number).arg(expected_ - 1));
      continue;
    }
    // A jump counts the gap: expecting 5 and getting 7 adds 2 and moves on to 8. If 5 then
    // arrives, one reorder is counted and one chunk stays missing.
    check_.missingChunks += static_cast<int>(number - expected_);
    expected_ = qint64{number} + 1;
  }
}

AudioCheck AudioLedger::finish(int capturedChunks) const {
  AudioCheck check = check_;
  check.capturedChunks = capturedChunks;
  if (expected_ > capturedChunks) {
    ++check.corrupt;
    if (check.firstProblem.isEmpty())
      check.firstProblem =
          QStringLiteral("chunk %1 arrived but was never captured").arg(expected_ - 1);
  }
  check.missingChunks += static_cast<int>(std::max<qint64>(0, capturedChunks - expected_));
  return check;
}

}  // namespace tirva::test
