#pragma once

#include "app/crash/crash_event.h"

#include <QStringList>

#include <optional>

namespace tirva {

// Replaces the patients the application knows now (KnownPatientTexts) and patient identifiers
// ("Müller, Anna, 01.02.1980, 12345", "Müller | Jürgen | 5.3.1980", "Mustermann, Erika
// (05.03.1980)", "Erika Mustermann, geb. 05.03.80", "Erika Mustermann *05.03.1980") by
// "[patient]", then e-mail addresses by "[email]", then the remaining d.m.yyyy and d.m.yy dates
// by "[date]". Nothing and the empty text come back unchanged.
std::optional<QString> scrubPii(const std::optional<QString>& text);
QString scrubPii(const QString& text);

// `text` with the user's folder in every path replaced by "[user]": a local profile
// ("C:\Users\<name>", "/home/<name>"), a roaming or redirected one on a share
// ("\\server\profiles$\<name>.V6"), and any folder named as one of `accountNames`.
QString withoutUserFolders(const QString& text, const QStringList& accountNames);

// The breadcrumb with its message scrubbed (scrubPii, then withoutUserFolders with the
// account's names) and its data map removed.
std::optional<CrashBreadcrumb> scrubBreadcrumb(std::optional<CrashBreadcrumb> breadcrumb);

// A lone SocketError about a connection the peer closed, raised entirely inside the runtime's
// own libraries: nothing the application can act on.
bool isClosedSocketNoise(const CrashEvent& event);

// The event as it may leave the machine, or nothing to drop it: the user reduced to the kept
// crash-report user id, message, exception values and breadcrumbs scrubbed, and the user's own
// folder in them and in frame paths replaced by "[user]".
std::optional<CrashEvent> scrubEvent(CrashEvent event);

}  // namespace tirva
