/*
 * Opens the letters of a JSON script as documents in the simulated word processor. The script is
 * parsed completely first, and one bad letter rejects it, so an instance is added only for a
 * script that was read in full. On Windows the opening does nothing, while the parser is still
 * compiled.
 */
#include "app/platform/desktop/simulated_word_letters.h"

#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

#include <QFile>

#if !defined(_WIN32)
#include "native/wordsim/word_sim.h"
#endif

namespace tirva {

namespace {

const char* const kDefaultFolder = "C:\\Briefe";

std::optional<ScriptedLetter> readLetter(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto name = entry.find("name");
  const auto text = entry.find("text");
  const auto folder = entry.find("folder");
  if (name == entry.end() || !name->is_string() || text == entry.end() || !text->is_string())
    return std::nullopt;
  // Only a missing folder gets the default; a null or a number fails the letter and with it the
  // script.
  if (folder != entry.end() && !folder->is_string()) return std::nullopt;
  return ScriptedLetter{
      name->get<QString>(),
      folder == entry.end() ? QString::fromLatin1(kDefaultFolder) : folder->get<QString>(),
      text->get<QString>()};
}

}  // namespace

std::optional<QList<ScriptedLetter>> parseWordLetterScript(const QByteArray& json) {
  const std::optional<Json> script = parseJson(json);
  if (!script || !script->is_object()) return std::nullopt;
  const auto letters = script->find("letters");
  if (letters == script->end() || !letters->is_array()) return std::nullopt;
  QList<ScriptedLetter> read;
  for (const Json& entry : *letters) {
    std::optional<ScriptedLetter> letter = readLetter(entry);
    if (!letter) return std::nullopt;
    read.append(std::move(*letter));
  }
  return read;
}

void openScriptedWordLetters() {
#if !defined(_WIN32)
  const QString path = qEnvironmentVariable("TIRVA_WORD_SCRIPT");
  if (path.isEmpty()) return;
  QFile file(path);
  // A file that does not open and a script that does not parse both end as nullopt and share one
  // warning.
  const std::optional<QList<ScriptedLetter>> letters =
      file.open(QIODevice::ReadOnly) ? parseWordLetterScript(file.readAll()) : std::nullopt;
  if (!letters) {
    logWarning(QStringLiteral("[WORD_SCRIPT] TIRVA_WORD_SCRIPT could not be read; no letters"));
    return;
  }
  // Added even when the list is empty, which leaves a running instance without documents from the
  // script.
  wordsim::ApplicationModel& instance = wordsim::WordSim::instance().addInstance();
  for (const ScriptedLetter& letter : *letters) {
    // The word processor separates paragraphs by carriage returns.
    QString paragraphs = letter.text;
    // "A\nB" becomes "A\rB\r". A text that already ends in a line feed gets no second ending, and
    // an empty one becomes a single carriage return.
    paragraphs.replace(u'\n', u'\r');
    if (!paragraphs.endsWith(u'\r')) paragraphs.append(u'\r');
    instance.addDocument(letter.name.toStdU16String(), letter.folder.toStdU16String())
        .append(paragraphs.toStdU16String());
  }
  logInfo(QStringLiteral("[WORD_SCRIPT] %1 letter(s) open in the simulated word processor")
              .arg(letters->size()));
#endif
}

}  // namespace tirva
