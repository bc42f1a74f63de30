#include "devstack/hosted/database_setup.h"

#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/schema_catalog.h"

#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace devstack {

FreshDatabase::FreshDatabase(QString clusterConninfo)
    : clusterConninfo_(std::move(clusterConninfo)),
      name_(QStringLiteral("run_") + QUuid::createUuid().toString(QUuid::Id128)) {
  PgConnection cluster(clusterConninfo_);
  // Copying the template's files is several times faster than writing its pages through
  // the log (the default since PostgreSQL 15), and the test cluster runs without fsync.
  cluster.exec(
      QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
          .arg(quoteIdentifier(name_), quoteIdentifier(QString::fromLatin1(kTemplateDatabase))));
}

FreshDatabase::~FreshDatabase() {
  try {
    PgConnection cluster(clusterConninfo_);
    cluster.exec(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(name_)));
  } catch (const PgError&) {
    // The cluster is gone already; its folder goes with it.
  }
}

QString FreshDatabase::conninfo() const {
  return clusterConninfo_ + QStringLiteral(" dbname=") + name_;
}

QString readClusterConninfo(const QString& file) {
  QFile info(file);
  if (!info.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(info.readLine()).trimmed();
}

void applySqlFiles(const QString& conninfo, const QStringList& files) {
  PgConnection connection(conninfo);
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("cannot read " + path.toStdString());
    connection.execScript(file.readAll());
  }
}

}  // namespace devstack
