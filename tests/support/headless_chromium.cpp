#include "tests/support/headless_chromium.h"

#include "tests/support/run_task.h"

#include <QFile>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

namespace tirva::test {

QString HeadlessChromium::program() {
  return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

HeadlessChromium::HeadlessChromium(const QUrl& page) {
  process_.setProgram(program());
  process_.setArguments({"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--remote-debugging-port=0",
                         "--user-data-dir=" + profile_.path(), page.toString()});
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // A group of its own, so its helper processes end with it and stop writing into the profile
  // before the folder is removed.
  process_.setChildProcessModifier([] { setpgid(0, 0); });
  process_.start();
  if (!process_.waitForStarted(10'000)) {
    failure_ = QStringLiteral("chromium did not start: ") + process_.errorString();
    return;
  }
  // The browser writes the port it chose into the profile (first line of DevToolsActivePort);
  // the file can exist a moment before its line does.
  const auto readPort = [this] {
    QFile file(profile_.filePath("DevToolsActivePort"));
    if (file.open(QIODevice::ReadOnly)) port_ = file.readLine().trimmed().toUShort();
    return port_ != 0 || process_.state() == QProcess::NotRunning;
  };
  waitUntil(readPort, std::chrono::seconds(30));
  if (!port_) failure_ = QStringLiteral("no DevTools port: ") + process_.readAll();
}

HeadlessChromium::~HeadlessChromium() {
  const pid_t group = static_cast<pid_t>(process_.processId());
  if (group <= 0) return;
  ::kill(-group, SIGTERM);
  process_.waitForFinished(5'000);
  const auto groupGone = [group] { return ::kill(-group, 0) != 0; };
  if (!waitUntil(groupGone, std::chrono::seconds(5))) {
    ::kill(-group, SIGKILL);
    process_.waitForFinished(5'000);
    waitUntil(groupGone, std::chrono::seconds(5));
  }
}

}  // namespace tirva::test
