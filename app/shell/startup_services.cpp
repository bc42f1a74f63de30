/*
 * Supports the services start-up creates: it wires the dictation's platform objects, offers the
 * in-app paste and shuts the services down in order.
 */
#include "app/shell/startup_services.h"

#include "app/config/automation_config_path.h"
#include "app/shell/provider_container.h"

#include <QGuiApplication>
#include <QMetaObject>

namespace tirva {

DictationPlatform::DictationPlatform(HostedClient& client, SecureStore& secureStore,
                                     LocalDataOwners& localData, Clock& clock)
    : auth(client, secureStore, localData),
      testAudio(clock, TestAudio::defaultAssetFolder()),
      audioDiagnostics(clock, []() -> QCoro::Task<QString> { co_return automationLogPath(); }) {}

bool pasteIntoFocusedField() {
  QObject* focused = QGuiApplication::focusObject();
  // Looks the method up by its exact signature first; a focused object without paste() gives -1,
  // and the answer is false without a call.
  if (!focused || focused->metaObject()->indexOfMethod("paste()") < 0) return false;
  return QMetaObject::invokeMethod(focused, "paste");
}

void disposeAppServices(AppServices& services) {
  // Started in order and not waited for; none of them suspends before it has let go.
  if (services.hotkey && !services.hotkey->isDisposed()) services.hotkey->dispose();
  if (services.speechToCursor && !services.speechToCursor->isDisposed())
    services.speechToCursor->dispose();
  // The exchange empties the slot before the call runs, so a second shutdown finds nothing to
  // start.
  if (services.disposeGdtImport) std::exchange(services.disposeGdtImport, nullptr)();
  GlobalProviderContainer::disposeProviderContainer();
}

}  // namespace tirva
