#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

namespace desktop_sim {
class Desktop;
}

namespace tirva {

// An edit field of a scripted window, as a recorded target finds it: its automation id and
// label. The simulated cursor rests on the field marked `cursor`, so that the transfer hotkey
// records it, and so does the window's keyboard focus (the first field's when none is marked).
struct ScriptedField {
  QString automationId;
  QString name;
  bool cursor = false;
  bool operator==(const ScriptedField&) const = default;
};

// One window of a desktop script: a practice system's top-level window as the simulated
// desktop shows it, with the texts of its recorded UI targets by automation id and its edit
// fields, laid out one under the other.
struct ScriptedWindow {
  QString title;
  QString className;
  QString processImage;  // the full image path of the owning process; may be empty
  QMap<QString, QString> targetTexts;
  QList<ScriptedField> fields;
  bool operator==(const ScriptedWindow&) const = default;
};

// Reads a desktop script: {"windows": [{"title", "className", "process", "targets": {id:
// text}, "fields": [{"automationId", "name", "cursor"}]}]}, "title" and a field's
// "automationId" required, at most kMaxScriptedWindows windows and kMaxScriptedFields fields
// each. Answers nothing for anything else, with the reason in `error` (never a text of the
// script: titles carry patient names).
inline constexpr int kMaxScriptedWindows = 20;
inline constexpr int kMaxScriptedFields = 30;

// The name of the file beside the script where the fields' texts are shown:
// {"windows": [{"title", "fields": {automation id: text}}]}.
inline constexpr char kScriptedFieldsFileName[] = "practice_fields.json";
std::optional<QList<ScriptedWindow>> parseDesktopScript(const QByteArray& text, QString* error);

// The local run's practice system: the windows of a script file on the simulated desktop,
// replaced whenever the file changes (also when an editor writes it anew). A script that
// cannot be read leaves the windows as they are, with a log line. What the fields hold (what
// an automation run pasted) is written to kScriptedFieldsFileName beside the script once a
// second when it changed.
class DesktopScript : public QObject {
public:
  DesktopScript(desktop_sim::Desktop& desktop, QString path, QObject* parent = nullptr);
  ~DesktopScript() override;

  // Reads the file and puts its windows on the desktop; false when it cannot be read.
  bool apply();
  // Writes the fields' texts when they changed since the last write.
  void showFieldTexts();

private:
  struct ShownWindow {
    std::uint64_t handle = 0;
    QString title;
    QList<QPair<QString, std::uint64_t>> fields;  // automation id, element
  };

  ShownWindow addFields(std::uint64_t handle, const ScriptedWindow& window);
  void removeWindows();

  desktop_sim::Desktop& desktop_;
  QString path_;
  QFileSystemWatcher watcher_;
  QTimer fieldPoll_;
  std::vector<ShownWindow> windows_;
  std::optional<QByteArray> applied_;
  std::optional<QByteArray> shownFields_;
};

}  // namespace tirva
