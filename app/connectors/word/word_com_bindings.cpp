/*
 * Opens the bridge library and carries requests to it as JSON text. load resolves the exports once
 * and gives a bindings object only when all were found; callWithJson then picks a function by its
 * WordExport value, copies the answer, hands the memory back and parses the copy.
 */
#include "app/connectors/word/word_com_bindings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace tirva {

// The base class is initialised first, so the message is built from the code before the code is
// moved into the member.
WordComException::WordComException(QString code)
    : TirvaError(QStringLiteral("WordComException(%1)").arg(code)), code_(std::move(code)) {}

QString docfillLibraryFile() {
#ifdef Q_OS_WIN
  const QString name = QStringLiteral("docfill_native.dll");
#else
  const QString name = QStringLiteral("libdocfill_native.so");
#endif
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

WordComBindings WordComBindings::load(const QString& libraryFile) {
  // QLibrary would look for a bare file name in the system's library folders, so a relative name
  // is refused before anything is loaded.
  if (!QDir::isAbsolutePath(libraryFile))
    throw TirvaError(QStringLiteral("The word-processor bridge needs a full path"));
  // Deliberately leaked: the library stays loaded for the life of the process.
  auto* library = new QLibrary(libraryFile);
  if (!library->load()) throw TirvaError(library->errorString());
  const auto bind = [library](const char* name) {
    QFunctionPointer function = library->resolve(name);
    // One missing export ends the load, so callers never hold a half-bound object with null
    // functions.
    if (!function) throw TirvaError(library->errorString());
    return function;
  };
  WordComBindings bindings;
  bindings.listOpenDocs_ = reinterpret_cast<ListFunction>(bind("wordListOpenDocs"));
  // The order must be that of WordExport, whose value is the index into requests_: readDoc is 1
  // and so reaches wordReadDoc. A new export needs its place in both, and room in the array.
  const char* requestNames[] = {"wordScanDocuments", "wordReadDoc", "wordFillHighlights",
                                "wordReplaceSections"};
  for (int i = 0; i < 4; ++i)
    bindings.requests_[i] = reinterpret_cast<RequestFunction>(bind(requestNames[i]));
  bindings.freeString_ = reinterpret_cast<FreeFunction>(bind("wordFreeString"));
  return bindings;
}

Json WordComBindings::callWithJson(WordExport function, const Json& request) const {
  const QByteArray argument = toJsonBytes(request);  // zero-terminated, released on every path
  char* answer = requests_[static_cast<int>(function)](argument.constData());
  if (!answer) throw TirvaError(QStringLiteral("Word COM returned a null result pointer."));
  const QByteArray text(answer);  // a copy, so that the answer goes back at once
  // Released before parsing, so none of the throws below can leak the answer.
  freeString_(answer);
  std::optional<Json> parsed = parseJson(text);
  if (!parsed) throw TirvaError(QStringLiteral("Word COM returned malformed JSON."));
  if (!parsed->is_object()) throw TirvaError(QStringLiteral("Word COM returned non-object JSON."));
  return std::move(*parsed);
}

}  // namespace tirva
