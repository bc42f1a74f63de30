#include "app/crash/crash_scrubbing.h"

#include "app/crash/crash_reporting.h"
#include "app/crash/known_patient_texts.h"

#include <QDir>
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

// A date as written beside a name: d.m.yyyy or d.m.yy, in brackets or not, after "geb.",
// "geboren am" or the birth star "*".
const QString& birthDate() {
  static const QString pattern = QStringLiteral(
      R"((?:(?:geb\.?|geboren(?:\s+am)?)\s*|\*\s*)?\(?\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})(?!\d)\)?)");
  return pattern;
}

// In this order: a date inside a patient identifier goes with the identifier. An identifier has
// three or four parts ("Müller | Jürgen | 5.3.1980", "Mustermann, Erika (05.03.1980)", with the
// patient number after a fourth separator); two capitalised names may also stand before the
// date with blanks or a comma ("Erika Mustermann, geb. 05.03.1980"). Neither starts inside a
// word or an e-mail address, which the next rule replaces whole.
const std::array<ScrubRule, 4>& scrubRules() {
  static const std::array<ScrubRule, 4> rules{{
      {QRegularExpression(QStringLiteral(R"((?<![\w.@+-])[\p{L}][\p{L}\-']*\s*[|,]\s*)"
                                         R"([\p{L}][\p{L}\-' ]*?\s*[|,]?\s*)") +
                          birthDate() + QStringLiteral(R"((?:\s*[|,]\s*[^|,\s]+)?)")),
       QStringLiteral("[patient]")},
      {QRegularExpression(
           QStringLiteral(R"((?<![\w.@+-])\p{Lu}[\p{L}\-']*\s+\p{Lu}[\p{L}\-']*\s*,?\s*)") +
           birthDate()),
       QStringLiteral("[patient]")},
      {QRegularExpression(QStringLiteral(R"([\w.+-]+@[\w-]+\.[\w.-]+)")),
       QStringLiteral("[email]")},
      {QRegularExpression(QStringLiteral(R"(\b\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})\b)")),
       QStringLiteral("[date]")},
  }};
  return rules;
}

// The user's names as folders bear them: the account (Windows' USERNAME, elsewhere USER) and
// the home folder's own name, which differ where a profile was renamed or moved.
const QStringList& currentAccountNames() {
  static const QStringList names = [] {
    QStringList found;
    for (const QString& name :
         {qEnvironmentVariable("USERNAME"), qEnvironmentVariable("USER"), QDir::home().dirName()}) {
      if (name.trimmed().size() >= 2 && !found.contains(name, Qt::CaseInsensitive))
        found.append(name);
    }
    return found;
  }();
  return names;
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

QString withoutUserFolders(const QString& text, const QStringList& accountNames) {
  if (text.isEmpty()) return text;
  // A profile folder (a name with blanks only where a separator follows): "C:\Users\<name>",
  // "/home/<name>", "/Users/<name>", "D:\Profiles\<name>".
  static const QRegularExpression profileFolder(
      QStringLiteral(R"(((?:[A-Za-z]:)?[\\/](?:Users|Documents and Settings|home|Profiles)[\\/]))"
                     R"((?:[^\\/\r\n"'<>|]+(?=[\\/])|[^\\/\s"'<>|]+))"),
      QRegularExpression::CaseInsensitiveOption);
  // A roaming or redirected profile on a share: "\\server\profiles$\<name>.V6\...".
  static const QRegularExpression profileShare(
      QStringLiteral(R"((\\\\[^\\/\s]+[\\/][^\\/\s]*(?:profile|user|home|redirect)[^\\/\s]*[\\/]))"
                     R"((?:[^\\/\r\n"'<>|]+(?=[\\/])|[^\\/\s"'<>|]+))"),
      QRegularExpression::CaseInsensitiveOption);
  QString scrubbed = QString(text)
                         .replace(profileFolder, QStringLiteral("\\1[user]"))
                         .replace(profileShare, QStringLiteral("\\1[user]"));
  // Any other folder that bears the account's name, such as a share of redirected folders.
  for (const QString& name : accountNames) {
    const QRegularExpression folder(QStringLiteral(R"((?<=[\\/]))") +
                                        QRegularExpression::escape(name) +
                                        QStringLiteral(R"((?:\.V\d+)?(?=[\\/"'\s]|$))"),
                                    QRegularExpression::CaseInsensitiveOption);
    scrubbed.replace(folder, QStringLiteral("[user]"));
  }
  return scrubbed;
}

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
  breadcrumb->message = withoutUserFolders(scrubPii(breadcrumb->message), currentAccountNames());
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
  const QStringList& accounts = currentAccountNames();
  event.message = scrubPii(event.message);
  if (event.message) event.message = withoutUserFolders(*event.message, accounts);
  for (CrashException& exception : event.exceptions) {
    exception.value = withoutUserFolders(scrubPii(exception.value), accounts);
    for (CrashStackFrame& frame : exception.frames) {
      frame.absPath = withoutUserFolders(frame.absPath, accounts);
      frame.fileName = withoutUserFolders(frame.fileName, accounts);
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
