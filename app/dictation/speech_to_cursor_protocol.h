#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// base + "/speech-to-cursor/" + the percent-encoded patient id ("anonymous" without one).
QUrl speechToCursorAddress(const QString& webSocketBase, const QString& patientId);

// The dictation's text frames, compact, keys in wire order.
QString speechToCursorInitMessage();
QString speechToCursorAudioConfig();
QString speechToCursorStopMessage();

}  // namespace tirva
