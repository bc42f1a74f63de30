#pragma once

#include "devstack/hosted/auth_api.h"
#include "devstack/hosted/control_api.h"
#include "devstack/hosted/hosted_settings.h"
#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/rest_api.h"
#include "devstack/hosted/schema_catalog.h"
#include "devstack/hosted/storage_api.h"
#include "devstack/hosted/traffic.h"

#include <functional>

namespace devstack {

// Everything a run of the hosted stand-in keeps about one database: its connection and schema,
// the settings tests change, recorded recoveries, injected faults and the request log. A new
// one over a fresh database is what a fresh start of the program gives.
struct HostedProject {
  // Connects to the database (conninfo) and reads its schema, unless `knownSchema` is given
  // (that of a copy of the same template with the same SQL applied); throws PgError.
  HostedProject(HostedSettings startSettings, const QString& conninfo, std::function<void()> stop,
                const SchemaCatalog* knownSchema = nullptr)
      : settings(std::move(startSettings)),
        database(conninfo),
        auth(settings, database),
        rest(auth, database, catalog),
        storage(settings),
        control(settings, auth, rest, storage, faults, requests, std::move(stop)) {
    if (knownSchema)
      catalog = *knownSchema;
    else
      catalog.load(database);
  }
  HostedProject(const HostedProject&) = delete;
  HostedProject& operator=(const HostedProject&) = delete;

  HostedSettings settings;
  PgConnection database;
  SchemaCatalog catalog;
  AuthApi auth;
  RestApi rest;
  StorageApi storage;
  FaultTable faults;
  RequestLog requests;
  ControlApi control;
};

}  // namespace devstack
