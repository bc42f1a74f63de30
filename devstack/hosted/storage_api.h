#pragma once

#include "devstack/hosted/api_exchange.h"
#include "devstack/hosted/hosted_settings.h"

#include <optional>

namespace devstack {

// Public storage buckets: each bucket is a folder below the storage folder.
class StorageApi {
public:
  explicit StorageApi(const HostedSettings& settings);

  // Answers requests below /storage/v1; none for other paths.
  std::optional<ApiResponse> handle(const ApiRequest& request) const;
  // Writes an object (control API); throws ApiFailure for a path outside the buckets.
  void put(const QString& bucket, const QString& path, const QByteArray& content) const;

private:
  // The file of bucket/path, or none when a segment is empty, "." or ".." or holds a backslash.
  std::optional<QString> objectFile(const QString& bucket, const QString& path) const;

  const HostedSettings& settings_;
};

}  // namespace devstack
