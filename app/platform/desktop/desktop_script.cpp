/*
 * Turns a JSON script into windows and edit fields on the simulated desktop and reports back what
 * those fields hold. Parsing is all or nothing: parseDesktopScript gives the full list of windows
 * or a reason, and apply touches the desktop only once it has that list. A change of the script or
 * its folder leads to apply, which skips unchanged bytes, takes the old windows down and builds
 * the new ones. The element ids it keeps in windows_ are what showFieldTexts reads on each timer
 * tick to write the JSON file beside the script.
 */
#include "app/platform/desktop/desktop_script.h"

#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

#include "native/desktop_sim/desktop_sim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace tirva {

namespace {

// Process ids of the scripted windows: one process per window, far from real ones.
constexpr std::uint32_t kFirstProcessId = 70000;
// The layout of a window with fields: one field under the other.
constexpr int kWindowWidth = 800;
constexpr int kFieldLeft = 20;
constexpr int kFieldTop = 60;
constexpr int kFieldHeight = 30;
// Must stay above kFieldHeight, or neighbouring fields overlap; 50 against 30 leaves a gap of 20.
constexpr int kFieldPitch = 50;
constexpr std::chrono::seconds kFieldPollInterval{1};

// A missing member and a null both give nothing and leave `error` alone; a value of another type
// gives nothing and sets it. Callers therefore have to look at `error` to tell the cases apart,
// and it must be empty before the call.
std::optional<QString> textMember(const Json& object, const char* key, QString* error) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    *error = QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key));
    return std::nullopt;
  }
  return found->get<QString>();
}

// Appends to window.fields in script order, which addFields later uses as the order from top to
// bottom. A missing or null list is a window without fields, not a failure.
bool readFields(const Json& entry, ScriptedWindow& window, QString* error) {
  const auto fields = entry.find("fields");
  if (fields == entry.end() || fields->is_null()) return true;
  if (!fields->is_array()) {
    *error = QStringLiteral("\"fields\" is not a list");
    return false;
  }
  if (fields->size() > static_cast<std::size_t>(kMaxScriptedFields)) {
    *error = QStringLiteral("a window has more than %1 fields").arg(kMaxScriptedFields);
    return false;
  }
  for (const Json& field : *fields) {
    if (!field.is_object()) {
      *error = QStringLiteral("a field is not an object");
      return false;
    }
    const std::optional<QString> id = textMember(field, "automationId", error);
    if (!error->isEmpty()) return false;
    if (!id || id->isEmpty()) {
      *error = QStringLiteral("a field has no automation id");
      return false;
    }
    const QString name = textMember(field, "name", error).value_or(QString());
    if (!error->isEmpty()) return false;
    // Unlike the text members, a null does not count as missing here: it is no boolean, so it
    // fails the whole script.
    const auto cursor = field.find("cursor");
    if (cursor != field.end() && !cursor->is_boolean()) {
      *error = QStringLiteral("\"cursor\" is not true or false");
      return false;
    }
    window.fields.append({*id, name, cursor != field.end() && cursor->get<bool>()});
  }
  return true;
}

std::optional<ScriptedWindow> readWindow(const Json& entry, QString* error) {
  if (!entry.is_object()) {
    *error = QStringLiteral("a window is not an object");
    return std::nullopt;
  }
  ScriptedWindow window;
  const std::optional<QString> title = textMember(entry, "title", error);
  if (!error->isEmpty()) return std::nullopt;
  if (!title || title->isEmpty()) {
    *error = QStringLiteral("a window has no title");
    return std::nullopt;
  }
  window.title = *title;
  // textMember never clears `error`, so the one check after both reads catches a wrong type in
  // either of them.
  window.className = textMember(entry, "className", error).value_or(QString());
  window.processImage = textMember(entry, "process", error).value_or(QString());
  if (!error->isEmpty()) return std::nullopt;
  const auto targets = entry.find("targets");
  if (targets != entry.end() && !targets->is_null()) {
    if (!targets->is_object()) {
      *error = QStringLiteral("\"targets\" is not an object");
      return std::nullopt;
    }
    for (const auto& [id, text] : targets->items()) {
      if (!text.is_string()) {
        *error = QStringLiteral("a target text is not a text");
        return std::nullopt;
      }
      window.targetTexts.insert(QString::fromStdString(id), text.get<QString>());
    }
  }
  return readFields(entry, window, error) ? std::optional(window) : std::nullopt;
}

}  // namespace

std::optional<QList<ScriptedWindow>> parseDesktopScript(const QByteArray& text, QString* error) {
  // The helpers take an empty `error` to mean that no member had a wrong type, so a text left from
  // an earlier call would make a good script fail.
  error->clear();
  const std::optional<Json> document = parseJson(text);
  if (!document || !document->is_object()) {
    *error = QStringLiteral("not a JSON object");
    return std::nullopt;
  }
  const auto windows = document->find("windows");
  if (windows == document->end() || !windows->is_array()) {
    *error = QStringLiteral("\"windows\" is not a list");
    return std::nullopt;
  }
  if (windows->size() > static_cast<std::size_t>(kMaxScriptedWindows)) {
    *error = QStringLiteral("more than %1 windows").arg(kMaxScriptedWindows);
    return std::nullopt;
  }
  QList<ScriptedWindow> result;
  // One bad window discards those read before it. An empty list is valid and gives an empty
  // result, which apply treats as "no windows" and not as a failure.
  for (const Json& entry : *windows) {
    const std::optional<ScriptedWindow> window = readWindow(entry, error);
    if (!window) return std::nullopt;
    result << *window;
  }
  return result;
}

// Sets up the watching and the timer only; no window appears until apply() runs, called by the
// owner or by a change on disk. The desktop is held by reference and must outlive this object,
// whose destructor still closes windows on it.
DesktopScript::DesktopScript(desktop_sim::Desktop& desktop, QString path, QObject* parent)
    : QObject(parent), desktop_(desktop), path_(std::move(path)) {
  // The folder too: an editor that saves by renaming replaces the watched file.
  watcher_.addPath(path_);
  watcher_.addPath(QFileInfo(path_).absolutePath());
  const auto reapply = [this] {
    // QFileSystemWatcher drops a file that was renamed or removed, so the path is added again once
    // it exists. Otherwise later edits in place could go unnoticed, as the folder's signal is
    // about entries coming and going.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
    apply();
  };
  // One save can raise both signals; the comparison of bytes in apply() makes the second run end
  // early.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, reapply);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, reapply);
  fieldPoll_.setInterval(kFieldPollInterval);
  connect(&fieldPoll_, &QTimer::timeout, this, &DesktopScript::showFieldTexts);
  fieldPoll_.start();
}

DesktopScript::~DesktopScript() {
  removeWindows();
}

// Each failure returns before removeWindows and leaves applied_ untouched. After a broken edit the
// old windows stay, and putting the old text back counts as unchanged, which is right because
// those windows are still shown.
bool DesktopScript::apply() {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    logWarning(QStringLiteral("[DESKTOP_SCRIPT] Cannot read the desktop script: ") +
               file.errorString());
    return false;
  }
  const QByteArray text = file.readAll();
  // Without this, creating the fields file in the watched folder would rebuild the windows and
  // empty their fields.
  if (applied_ && text == *applied_) return true;  // the folder changed, not the script
  QString error;
  const std::optional<QList<ScriptedWindow>> windows = parseDesktopScript(text, &error);
  if (!windows) {
    logWarning(QStringLiteral("[DESKTOP_SCRIPT] Desktop script ignored: ") + error);
    return false;
  }
  removeWindows();
  std::uint32_t processId = kFirstProcessId;
  for (const ScriptedWindow& window : *windows) {
    // Has to come before addWindow, whose initializer moves processId on to the next window. The
    // ids count up from kFirstProcessId, so the third window gets 70002.
    if (!window.processImage.isEmpty())
      desktop_.setProcessImage(processId, window.processImage.toStdU16String());
    const desktop_sim::Handle handle =
        desktop_.addWindow({.title = window.title.toStdU16String(),
                            .className = window.className.toStdU16String(),
                            .processId = processId++});
    for (auto text = window.targetTexts.begin(); text != window.targetTexts.end(); ++text)
      desktop_.setTargetText(handle, text.key().toStdU16String(), text.value().toStdU16String());
    windows_.push_back(addFields(handle, window));
  }
  applied_ = text;
  // Brings the fields file in line with the new windows at once instead of at the next tick.
  showFieldTexts();
  logInfo(QStringLiteral("[DESKTOP_SCRIPT] %1 practice-system windows on the simulated desktop")
              .arg(windows->size()));
  return true;
}

// Lays the script's fields out on a window already on the desktop and returns the record that
// apply keeps in windows_. A window without fields gets neither bounds nor focus here, and its
// empty list makes showFieldTexts pass over it.
DesktopScript::ShownWindow DesktopScript::addFields(std::uint64_t handle,
                                                    const ScriptedWindow& window) {
  ShownWindow shown{handle, window.title, {}};
  if (window.fields.isEmpty()) return shown;
  // Three fields give 60 + 3 * 50 = 210, and a window 270 high. The last field then ends at 60 + 2
  // * 50 + 30 = 190, well inside it.
  const int bottom = kFieldTop + static_cast<int>(window.fields.size()) * kFieldPitch;
  desktop_.setWindowBounds(handle, {0, 0, kWindowWidth, bottom + kFieldTop});
  const desktop_sim::ElementId root = desktop_.rootElement(handle);
  // A real window keeps its keyboard focus in one of its fields; without one, keys and pastes
  // that click nothing first would reach the window itself and be lost. The caret rests in
  // the marked field, else in the first.
  desktop_sim::ElementId caret = 0;
  int top = kFieldTop;
  for (const ScriptedField& field : window.fields) {
    // The edges are left, top, right, bottom: the first field spans 20 to 780 across and 60 to 90
    // down.
    const desktop_sim::Rect bounds{kFieldLeft, top, kWindowWidth - kFieldLeft, top + kFieldHeight};
    const desktop_sim::ElementId element =
        desktop_.addElement(root, {.controlType = desktop_sim::kEditControlType,
                                   .automationId = field.automationId.toStdU16String(),
                                   .name = field.name.toStdU16String(),
                                   .value = u"",
                                   .bounds = bounds});
    shown.fields.append({field.automationId, element});
    // Zero means that no field has the caret yet, so the first one takes it until a marked field
    // replaces it.
    if (!caret) caret = element;
    // When several fields are marked, the last one wins. The cursor goes to the middle of the
    // field, (400, 75) for the first. It is shared by the whole desktop, so a mark in a later
    // window also overrides one in an earlier window.
    if (field.cursor) {
      desktop_.setCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
      caret = element;
    }
    top += kFieldPitch;
  }
  desktop_.focusElement(caret);
  return shown;
}

// Builds the complete document from the live elements each time and compares it with the last one
// written, so an unchanged desktop causes no write. An empty windows_ still gives a valid document
// with an empty list.
void DesktopScript::showFieldTexts() {
  Json windows = Json::array();
  for (const ShownWindow& window : windows_) {
    if (window.fields.isEmpty()) continue;
    Json fields = Json::object();
    for (const auto& [id, element] : window.fields) {
      const std::optional<desktop_sim::Element> shown = desktop_.element(element);
      // An element that is gone or has no value is shown as an empty text, so the field's key
      // stays in the file.
      fields[id.toStdString()] =
          shown && shown->spec.value ? QString::fromStdU16String(*shown->spec.value) : QString();
    }
    windows.push_back({{"title", window.title}, {"fields", fields}});
  }
  const QByteArray text = toJsonBytes(Json{{"windows", windows}});
  if (shownFields_ && text == *shownFields_) return;
  QFile file(QFileInfo(path_).absoluteDir().filePath(QLatin1String(kScriptedFieldsFileName)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
    logWarning(QStringLiteral("[DESKTOP_SCRIPT] Cannot write the field texts: ") +
               file.errorString());
    return;
  }
  // Reached only when the write took all the bytes. After a failure the old value stays, so the
  // next tick sees a difference and tries again.
  shownFields_ = text;
}

// Clearing the list matters as much as closing: showFieldTexts would otherwise go on asking for
// elements of closed windows. A second call finds nothing to close.
void DesktopScript::removeWindows() {
  for (const ShownWindow& window : windows_) desktop_.closeWindow(window.handle);
  windows_.clear();
}

}  // namespace tirva
