#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// One letter open in the simulated word processor.
struct ScriptedLetter {
  QString name;    // "Lückentext Arztbrief.docx"
  QString folder;  // the document's path, "C:\Briefe" unless given
  QString text;    // paragraphs separated by line feeds
  bool operator==(const ScriptedLetter&) const = default;
};

// Reads {"letters": [{"name", "folder" (optional), "text"}]}; none for anything else.
std::optional<QList<ScriptedLetter>> parseWordLetterScript(const QByteArray& json);

// Where the word processor is simulated (not on Windows): when the variable TIRVA_WORD_SCRIPT
// names a file, its letters are open in one running instance of the simulated word processor,
// where the bridge library finds them. Nothing on Windows. A script that cannot be read opens
// none (logged).
void openScriptedWordLetters();

}  // namespace tirva
