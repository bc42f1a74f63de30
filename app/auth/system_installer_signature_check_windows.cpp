// The installer check of Windows builds over the system's code-signature check. Compiled only
// on Windows; its logic lives in the Qt-free app/auth/win32, which the Wine tests prove.
#if defined(_WIN32)

#include "app/auth/system_installer_signature_check.h"

#include "app/auth/pe_file.h"
#include "app/auth/win32/system_code_signature.h"

#include <string_view>

namespace tirva {

void SystemInstallerSignatureCheck::verify(const QByteArray& installer) {
  const PeFile pe(installer);
  const win32::CodeSignatureVerdict verdict = win32::checkSignedBytes(
      std::string_view(installer.constData(), std::size_t(installer.size())),
      {publisher().trustAnchorsPem.toStdString(), publisher().signerName.toStdWString()});
  if (!verdict.trusted) throw InstallerSignatureError(QString::fromStdString(verdict.reason));
  refuseUnlessNewer(pe);
}

}  // namespace tirva

#endif
