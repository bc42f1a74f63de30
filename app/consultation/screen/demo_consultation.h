#pragma once

#include "app/platform/base/json.h"

namespace tirva {

// The built-in demo consultation of the microphone menu: an ear-nose-throat consultation in
// German, as a map of "patients" columns for PatientFormService::loadFromDatabase. Invented
// throughout; it names no real person.
const Json& demoConsultation();

}  // namespace tirva
