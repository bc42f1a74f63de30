#include "app/crash/crash_scrubbing.h"

#include "app/crash/crash_reporting.h"
#include "app/crash/known_patient_texts.h"

#include <QLibraryInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tirva {

namespace {

struct ScrubRule {
  QRegularExpression pattern;
  QString replacement;
};

// In this order: a date inside a patient identifier goes with the identifier. An identifier has
// three or four parts ("Müller | Jürgen | 5.3.1980", "Mustermann, Erika 05.03.1980", with the
// patient number after a fourth separator); two capitalised names may also stand before the
// date with blanks only ("Erika Mustermann 05.03.1980"). Neither starts inside a word or an
// e-mail address, which the next rule replaces whole.
const std::array<ScrubRule, 4>& scrubRules() {
  static const std::array<ScrubRule, 4> rules{{
      {QRegularExpression(QStringLiteral(R"((?<![\w.@+-])[\p{L}][\p{L}\-']*\s*[|,]\s*)"
                                         R"([\p{L}][\p{L}\-' ]*?\s*[|,]?\s*\d{1,2}\.\d{1,2}\.\d{4})"
                                         R"((?:\s*[|,]\s*[^|,\s]+)?)")),
       QStringLiteral("[patient]")},
      {QRegularExpression(QStringLiteral(
           R"((?<![\w.@+-])\p{Lu}[\p{L}\-']*\s+\p{Lu}[\p{L}\-']*\s+\d{1,2}\.\d{1,2}\.\d{4})")),
       QStringLiteral("[patient]")},
      {QRegularExpression(QStringLiteral(R"([\w.+-]+@[\w-]+\.[\w.-]+)")),
       QStringLiteral("[email]")},
      {QRegularExpression(QStringLiteral(R"(\b\d{1,2}\.\d{1,2}\.\d{4}\b)")),
       QStringLiteral("[date]")},
  }};
  return rules;
}

// The account's folder in a frame's path names the computer's user: "C:\Users\<name>\...",
// "/home/<name>/...", "/Users/<name>/...".
QString withoutUserFolder(const QString& path) {
  static const QRegularExpression userFolder(
      QStringLiteral(R"(^((?:[A-Za-z]:)?[\\/](?:Users|Documents and Settings|home)[\\/])[^\\/]+)"),
      QRegularExpression::CaseInsensitiveOption);
  return QString(path).replace(userFolder, QStringLiteral("\\1[user]"));
}

// Qt's texts for a connection the peer closed (socket engine and HTTP layer).
bool isClosedConnectionText(const QString& text) {
  return text == u"The remote host closed the connection" || text == u"Connection closed";
}

// Frames in the runtime's own libraries (Qt and the system libraries beside it).
const QString& runtimeLibraryPrefix() {
  static const QString prefix = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u'/';
  return prefix;
}

const QString& framePath(const CrashStackFrame& frame) {
  return frame.absPath.isEmpty() ? frame.fileName : frame.absPath;
}

bool isApplicationFrame(const CrashStackFrame& frame) {
  if (!frame.package.isEmpty()) return true;
  const QString& path = framePath(frame);
  if (!path.isEmpty()) return !path.startsWith(runtimeLibraryPrefix());
  return !frame.instructionAddress.has_value();
}

// The marker of a gap between asynchronous steps: neither ours nor the runtime's.
bool isAsyncGap(const CrashStackFrame& frame) {
  return framePath(frame) == u"<asynchronous suspension>";
}

}  // namespace

QString scrubPii(const QString& text) {
  QString scrubbed = KnownPatientTexts::instance().scrub(text);
  for (const ScrubRule& rule : scrubRules()) scrubbed.replace(rule.pattern, rule.replacement);
  return scrubbed;
}

std::optional<QString> scrubPii(const std::optional<QString>& text) {
  if (!text) return text;
  return scrubPii(*text);
}

std::optional<CrashBreadcrumb> scrubBreadcrumb(std::optional<CrashBreadcrumb> breadcrumb) {
  if (!breadcrumb) return breadcrumb;
  breadcrumb->message = scrubPii(breadcrumb->message);
  breadcrumb->data = Json();
  return breadcrumb;
}

bool isClosedSocketNoise(const CrashEvent& event) {
  if (event.exceptions.size() != 1) return false;
  const CrashException& exception = event.exceptions.front();
  if (exception.type != u"SocketError") return false;
  QString value = exception.value;
  if (value.startsWith(u"SocketError:")) value = value.mid(QStringLiteral("SocketError:").size());
  if (!isClosedConnectionText(value.trimmed())) return false;
  if (exception.frames.empty()) return false;
  return std::none_of(
      exception.frames.begin(), exception.frames.end(),
      [](const CrashStackFrame& frame) { return !isAsyncGap(frame) && isApplicationFrame(frame); });
}

std::optional<CrashEvent> scrubEvent(CrashEvent event) {
  if (isClosedSocketNoise(event)) return std::nullopt;
  event.userId = crashReportUserId();
  event.message = scrubPii(event.message);
  for (CrashException& exception : event.exceptions) {
    exception.value = scrubPii(exception.value);
    for (CrashStackFrame& frame : exception.frames) {
      frame.absPath = withoutUserFolder(frame.absPath);
      frame.fileName = withoutUserFolder(frame.fileName);
    }
  }
  std::vector<CrashBreadcrumb> breadcrumbs;
  for (CrashBreadcrumb& breadcrumb : event.breadcrumbs) {
    if (auto scrubbed = scrubBreadcrumb(std::move(breadcrumb))) breadcrumbs.push_back(*scrubbed);
  }
  event.breadcrumbs = std::move(breadcrumbs);
  return event;
}

}  // namespace tirva
