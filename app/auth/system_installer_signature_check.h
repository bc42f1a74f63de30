#pragma once

#include "app/auth/installer_signature.h"

namespace tirva {

// The Windows check of an installer: the system's own code-signature check (the Qt-free
// win32::checkSignedBytes: chain, revocation and time stamps as Windows checks them, then the
// publisher's authorities, code signing and name), and the version rule.
// Bytes that are no PE file are refused before anything is written. Built only on Windows.
class SystemInstallerSignatureCheck final : public PublisherSignatureCheck {
public:
  using PublisherSignatureCheck::PublisherSignatureCheck;
  void verify(const QByteArray& installer) override;
};

}  // namespace tirva
