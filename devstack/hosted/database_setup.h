#pragma once

#include <QString>
#include <QStringList>

namespace devstack {

// The template database the cluster script fills with the platform SQL and the migrations.
inline constexpr const char* kTemplateDatabase = "tirva_template";

// A private database of one run, copied from the template, and dropped again when it ends.
class FreshDatabase {
public:
  // `clusterConninfo` reaches the cluster's maintenance database; throws PgError.
  explicit FreshDatabase(QString clusterConninfo);
  ~FreshDatabase();
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;

  const QString& name() const { return name_; }
  QString conninfo() const;

private:
  QString clusterConninfo_;
  QString name_;
};

// The conninfo line of the file the cluster script writes; empty when unreadable.
QString readClusterConninfo(const QString& file);
// Applies SQL files in order as the database owner; throws PgError or std::runtime_error.
void applySqlFiles(const QString& conninfo, const QStringList& files);

}  // namespace devstack
