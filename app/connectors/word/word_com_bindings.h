#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// A library error of the word-processor bridge: its "error" code ("no_word", "busy", ...).
class WordComException : public TirvaError {
public:
  explicit WordComException(QString code);
  const QString& code() const { return code_; }
  QString toString() const { return QStringLiteral("WordComException(%1)").arg(code_); }

private:
  QString code_;
};

// The bridge library's exports that take a request.
enum class WordExport { scanDocuments, readDoc, fillHighlights, replaceSections };

// The full path of the bridge library in the application's own folder; it is never looked up
// through the system's search path.
QString docfillLibraryFile();

// The bridge library opened by its full path with its six exports bound by name. The library
// is never unloaded. Made and used inside one worker task only: nothing of it reaches the UI
// thread.
class WordComBindings {
public:
  // Throws TirvaError with the platform's text when the library cannot be opened or an export
  // is missing.
  static WordComBindings load(const QString& libraryFile);

  // Sends `request` as UTF-8 JSON and answers the library's JSON object. Every answer is
  // released with wordFreeString, also when it cannot be read. Throws TirvaError for a null
  // answer, a text that is no JSON and JSON that is no object.
  Json callWithJson(WordExport function, const Json& request) const;

private:
  using ListFunction = char* (*)();
  using RequestFunction = char* (*)(const char*);
  using FreeFunction = void (*)(char*);

  ListFunction listOpenDocs_ = nullptr;  // bound, never called
  RequestFunction requests_[4] = {};
  FreeFunction freeString_ = nullptr;
};

}  // namespace tirva
