#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace devstack {

using Header = QPair<QByteArray, QByteArray>;

// One request as the stand-in's APIs see it: method in capitals, decoded path and query.
struct ApiRequest {
  QByteArray method;
  QString path;
  QList<QPair<QString, QString>> query;  // decoded, in order
  QList<Header> headers;
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
  QString queryValue(const QString& key) const;
  // The bearer token of the Authorization header, or empty.
  QByteArray bearerToken() const;
};

struct ApiResponse {
  int status = 200;
  QList<Header> headers;
  QByteArray body;

  static ApiResponse json(int status, const tirva::Json& body);
  static ApiResponse empty(int status);
};

// A refusal that becomes an error answer in the API's own shape.
class ApiFailure : public std::runtime_error {
public:
  ApiFailure(int status, QString code, QString message, QString details = {}, QString hint = {});
  int status;
  QString code;
  QString message;
  QString details;
  QString hint;
};

}  // namespace devstack
