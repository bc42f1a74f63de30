/*
 * Turns a connection state into its qualified text by handing the bare name to enumText().
 */
#include "app/recording/socket/connection_state.h"

#include "app/core/value_text.h"

namespace tirva {

namespace {

QStringView stateName(ConnectionState state) {
  switch (state) {
    case ConnectionState::connected:
      return u"connected";
    case ConnectionState::disconnected:
      return u"disconnected";
    case ConnectionState::reconnecting:
      return u"reconnecting";
  }
  // Reached only by a value outside the enumerators; the name is then empty.
  return u"";
}

}  // namespace

QString toString(ConnectionState state) {
  return enumText(u"ConnectionState", stateName(state));
}

}  // namespace tirva
