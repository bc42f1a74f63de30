#pragma once

#include "app/platform/base/stack_trace.h"

#include <QString>

#include <exception>

namespace tirva {

// The typed errors every client raises. Callers tell failures apart by type, never by text.
// Each keeps the stack of the place that raised it, for crash reports.
class TirvaError : public std::exception {
public:
  explicit TirvaError(QString message);
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }
  const StackAddresses& stack() const { return stack_; }

private:
  QString message_;
  QByteArray utf8_;
  StackAddresses stack_;
};

// A failure answered by the hosted database's REST interface (PostgreSQL or REST code).
class DatabaseError : public TirvaError {
public:
  DatabaseError(QString code, QString message, QString details = {}, QString hint = {});
  const QString& code() const { return code_; }
  const QString& details() const { return details_; }
  const QString& hint() const { return hint_; }

private:
  QString code_;
  QString details_;
  QString hint_;
};

// A failure of the hosted project's authentication API: the HTTP status as text and, when the
// API named one, its error code such as "invalid_credentials".
class AuthError : public TirvaError {
public:
  AuthError(QString status, QString errorCode, QString message);
  const QString& status() const { return status_; }
  const QString& errorCode() const { return errorCode_; }

private:
  QString status_;
  QString errorCode_;
};

// The connection itself failed: refused, reset, host not found, TLS failure and the like.
class SocketError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// An asynchronous operation did not finish within its time limit.
class TimeoutError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// A peer answered with an unexpected HTTP status.
class HttpStatusError : public TirvaError {
public:
  HttpStatusError(int status, QString message);
  int status() const { return status_; }

private:
  int status_;
};

// A local store (preferences, secure store, files) could not be read or written.
class StorageError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The text form of any caught error, for log lines. Never contains more than the error's own
// message; callers must not put patient data into error messages.
QString describeError(const std::exception_ptr& error);

// The type of a caught error without its namespace ("TimeoutError", "std::runtime_error"), for
// log lines that must not carry the error's text.
QString errorTypeName(const std::exception_ptr& error);

// The text of a caught error for a log line or a message that may reach one: the message of one
// of our own errors (`TirvaError`, whose texts never carry patient data), else the error's type
// and the length of its text, never the text itself. A library's error may quote its input (a
// JSON parser quotes the document it read), and that input may be a patient's documentation.
QString ownErrorText(const std::exception_ptr& error);

}  // namespace tirva
