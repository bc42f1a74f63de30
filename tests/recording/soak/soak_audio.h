#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tirva::test {

// The sample consultation looped into 100 ms chunks of 16 kHz mono PCM16. Each chunk carries
// its number in its first four samples, so a duplicate, a reorder or a gap shows at the chunk
// where it happened.
class SoakAudio {
public:
  static constexpr int kChunkBytes = 3200;

  // Reads "test_audio.pcm" from `assetFolder`; throws AudioCaptureError when it cannot.
  explicit SoakAudio(const QString& assetFolder);

  QByteArray chunk(quint32 number) const;

private:
  QByteArray samples_;
};

// How the received audio compares with the chunks captured, numbered from 0.
struct AudioCheck {
  int capturedChunks = 0;
  int receivedChunks = 0;
  int duplicates = 0;
  int reorders = 0;
  int corrupt = 0;  // a chunk whose bytes differ from what was captured under its number
  int missingChunks = 0;
  QString firstProblem;  // the first duplicate, reorder or corruption; empty when there is none

  bool inOrderWithoutDuplicates() const { return duplicates == 0 && reorders == 0 && corrupt == 0; }
  qint64 missingBytes() const { return qint64{missingChunks} * SoakAudio::kChunkBytes; }
};

// Checks the received audio piece by piece, so that a long run need not keep it.
class AudioLedger {
public:
  explicit AudioLedger(const SoakAudio& audio) : audio_(audio) {}

  // The audio received since the last call, in arrival order.
  void take(const QByteArray& received);
  // The check once `capturedChunks` chunks were captured in all.
  AudioCheck finish(int capturedChunks) const;

private:
  void problem(const QString& text);

  const SoakAudio& audio_;
  AudioCheck check_;
  qint64 expected_ = 0;     // the number the next chunk should carry
  std::vector<bool> seen_;  // by chunk number
};

}  // namespace tirva::test
