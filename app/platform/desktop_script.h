#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace desktop_sim {
class Desktop;
}

namespace tirva {

// One window of a desktop script: a practice system's top-level window as the simulated
// desktop shows it, with the texts of its recorded UI targets by automation id.
struct ScriptedWindow {
  QString title;
  QString className;
  QString processImage;  // the full image path of the owning process; may be empty
  QMap<QString, QString> targetTexts;
  bool operator==(const ScriptedWindow&) const = default;
};

// Reads a desktop script: {"windows": [{"title", "className", "process", "targets": {id:
// text}}]}, "title" required, at most kMaxScriptedWindows windows. Answers nothing for anything
// else, with the reason in `error` (never a text of the script: titles carry patient names).
inline constexpr int kMaxScriptedWindows = 20;
std::optional<QList<ScriptedWindow>> parseDesktopScript(const QByteArray& text, QString* error);

// The local run's practice system: the windows of a script file on the simulated desktop,
// replaced whenever the file changes (also when an editor writes it anew). A script that
// cannot be read leaves the windows as they are, with a log line.
class DesktopScript : public QObject {
public:
  DesktopScript(desktop_sim::Desktop& desktop, QString path, QObject* parent = nullptr);
  ~DesktopScript() override;

  // Reads the file and puts its windows on the desktop; false when it cannot be read.
  bool apply();

private:
  void removeWindows();

  desktop_sim::Desktop& desktop_;
  QString path_;
  QFileSystemWatcher watcher_;
  std::vector<std::uint64_t> windows_;
  std::optional<QByteArray> applied_;
};

}  // namespace tirva
