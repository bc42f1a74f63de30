#pragma once

#include "app/platform/hosted/hosted_auth.h"
#include "app/platform/hosted/hosted_transport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

// Files of the hosted project's storage buckets.
class HostedStorage {
public:
  HostedStorage(HostedTransport& transport, const HostedAuth& auth);

  // The address anyone can fetch an object of a public bucket from.
  QUrl publicUrl(const QString& bucket, const QString& path) const;
  // The object's bytes; a failed answer or a path with "." or ".." segments throws
  // HttpStatusError.
  QCoro::Task<QByteArray> download(QString bucket, QString path, std::chrono::milliseconds limit);

private:
  HostedTransport& transport_;
  const HostedAuth& auth_;
};

}  // namespace tirva
