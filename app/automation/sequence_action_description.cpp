/*
 * Turns a sequence step into one readable line by comparing its type with the known ones in turn.
 * Parameters are read through a small wrapper that fetches them with the config_json helpers and
 * formats them as text. A required parameter that cannot be read makes the whole description
 * throw, so callers that must not fail need to catch. An unknown type is not an error here and
 * gets a line of its own.
 */
#include "app/automation/paste_text.h"
#include "app/automation/sequence_action.h"
#include "app/config/config_json_fields.h"

namespace tirva {

namespace {

constexpr qsizetype kShownTextLength = 50;

// The limit counts UTF-16 units and leaves out the dots: 50 units come back unchanged, while 51
// become the first 50 plus "...", 53 in total.
QString shortened(const QString& text) {
  if (text.size() <= kShownTextLength) return text;
  return text.left(kShownTextLength) + QStringLiteral("...");
}

// The key chords a negative "vkCode" selects, in code order from -1.
const char* const kChordDescriptions[] = {
    "Ctrl+A (Select All)",
    "Ctrl+S (Save)",
    "Ctrl+V (Paste)",
    "Shift+F2",
    "Shift+F4",
    "Ctrl+N",
    "Ctrl+Alt+N",
    "Ctrl+Shift+F3",
    "Alt+A",
    "Alt+B",
    "Alt+T",
    "Alt+P",
    "Alt+D",
    "Alt+Z",
    "Ctrl+L",
    "Ctrl+Q",
    "Alt+E",
};

// Code -1 maps to index 0, -3 to index 2 ("Ctrl+V (Paste)") and -17 to index 16 ("Alt+E"). Codes
// outside that range, such as 13 or -18, are shown as a number. The table must keep the order of
// kChords in the runner, or the log would name a different chord than the one sent.
QString keyDescription(qint64 vkCode) {
  constexpr qint64 chordCount = std::size(kChordDescriptions);
  if (vkCode < 0 && vkCode >= -chordCount) {
    return QStringLiteral("Send key: ") + QLatin1String(kChordDescriptions[-vkCode - 1]);
  }
  return QStringLiteral("Send key: VK_") + QString::number(vkCode);
}

// Holds a reference, so the JSON must outlive it; describe() uses it on its own member.
class Parameters {
public:
  explicit Parameters(const Json& json) : json_(json) {}

  QString text(const char* key) const { return config_json::requiredText(json_, key); }
  // Prepares the text before cutting it, with the same preparePasteText call the runner uses for
  // pasting.
  QString prepared(const char* key) const {
    return shortened(preparePasteText(text(key), std::nullopt));
  }
  QString number(const char* key) const {
    return QString::number(config_json::requiredInteger(json_, key));
  }
  // Takes the fallback from the caller, who passes the constant the runner also uses, so the line
  // shows the value that applies when none is stored.
  QString number(const char* key, qint64 fallback) const {
    return QString::number(config_json::integer(json_, key, fallback));
  }

private:
  const Json& json_;
};

QString quotedInDescription(const QString& text) {
  return u'"' + text + u'"';
}

}  // namespace

QString SequenceAction::describe() const {
  const Parameters p(parameters);
  const QString target = targetId.value_or(QStringLiteral("null"));
  // Reads "timeout" when called, not here; otherwise types without that parameter would throw.
  const auto timeout = [&p] {
    return QStringLiteral(" (timeout: ") + p.number("timeout") + QStringLiteral("ms)");
  };
  if (type == u"ensureWindowFocus") return QStringLiteral("Ensure window focus");
  if (type == u"clickTarget") return QStringLiteral("Click target: ") + target;
  if (type == u"pasteToTargetSimple") {
    return QStringLiteral("Paste to target ") + target + QStringLiteral(": ") + p.prepared("text");
  }
  if (type == u"pasteToTargetWithVerify") {
    return QStringLiteral("Paste with verify to target ") + target + QStringLiteral(": ") +
           shortened(p.text("text")) + QStringLiteral(" (timeout: ") +
           p.number("timeoutMs", kDefaultVerifyPasteTimeoutMs) + QStringLiteral("ms)");
  }
  if (type == u"pasteShiftInsert") {
    return QStringLiteral("Paste (Shift+Insert) to ") + target + QStringLiteral(": ") +
           p.prepared("text");
  }
  if (type == u"pasteToTargetDirect") {
    return QStringLiteral("Paste Direct to ") + target + QStringLiteral(": ") + p.prepared("text");
  }
  if (type == u"verifySimple") {
    return QStringLiteral("Verify focused element contains: ") + shortened(p.text("expectedText"));
  }
  if (type == u"sendKey") {
    return keyDescription(config_json::requiredInteger(parameters, "vkCode"));
  }
  if (type == u"sendKeySequence") {
    return QStringLiteral("Send key sequence: ") + quotedInDescription(p.text("sequence")) +
           QStringLiteral(" (") + p.number("delayMs", kDefaultKeySequenceDelayMs) +
           QStringLiteral("ms delay)");
  }
  if (type == u"sendCtrlA") return QStringLiteral("Send Ctrl+A");
  if (type == u"delay")
    return QStringLiteral("Delay: ") + p.number("milliseconds") + QStringLiteral("ms");
  if (type == u"waitForFieldEmpty") {
    return QStringLiteral("Wait for field empty: ") + target + timeout();
  }
  if (type == u"waitForFieldChange") {
    return QStringLiteral("Wait for field change: ") + target + timeout();
  }
  if (type == u"waitForTargetContainsPartialText") {
    return QStringLiteral("Wait for target contains text: ") + target + QStringLiteral(" -> ") +
           quotedInDescription(p.text("searchText")) + timeout();
  }
  if (type == u"setClipboardText")
    return QStringLiteral("Set clipboard: ") + shortened(p.text("text"));
  if (type == u"pasteToFocused") {
    return QStringLiteral("Paste to focused element: ") + shortened(p.text("text"));
  }
  if (type == u"pasteToFocusedShiftInsert") {
    return QStringLiteral("Paste to focused element (Shift+Insert): ") + shortened(p.text("text"));
  }
  if (type == u"targetContainsPartialText") {
    return QStringLiteral("Check target contains text: ") + target + QStringLiteral(" -> ") +
           quotedInDescription(p.text("searchText"));
  }
  // Reached without reading a parameter, so an unknown type is described even if its parameters
  // are odd.
  return QStringLiteral("Unknown action: ") + type;
}

}  // namespace tirva
