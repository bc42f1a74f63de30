#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class SecureStore;

// Keeps the password-derived secret the patient-name encryption needs: `hash` (the lower-case
// hex SHA-256 of the password) under the secure key "user_password".
QCoro::Task<> storeHashedPassword(SecureStore& store, QString hash);

}  // namespace tirva
