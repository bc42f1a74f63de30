#pragma once

#include "app/platform/audio/audio_capture.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace tirva {

// The input devices of the capture facility, asked of a recorder made for the question and
// released afterwards (also when the listing fails, whose error is thrown on).
QCoro::Task<QList<AudioInputDevice>> listAudioInputDevices(AudioCaptureBackend& capture);

}  // namespace tirva
