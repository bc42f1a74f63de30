#pragma once

#include <QString>

namespace tirva {

// Fixed settings of the build: how this application identifies itself to the two Duria
// systems, and where the vendor's test system runs.
inline const QString kDuriaProductionApplicationId =
    QStringLiteral("5D3A9C1E-7B24-4F68-9E0A-1C2B3D4E5F60");
inline const QString kDuriaTestApplicationId =
    QStringLiteral("A7E41B02-3C95-4D86-B1F7-2E9C0D8A6B43");
inline const QString kDuriaTestBaseUrl =
    QStringLiteral("http://duria-test.example.net:52773/api/duria");
inline const QString kDuriaDefaultBaseUrl = QStringLiteral("http://localhost:52773/api/duria");
inline const QString kDuriaDefaultPort = QStringLiteral("52773");
inline const QString kDuriaPraxis = QStringLiteral("PRAX1");

}  // namespace tirva
