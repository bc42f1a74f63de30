#pragma once

#include "app/core/app_version.h"
#include "app/platform/base/errors.h"

#include <QByteArray>
#include <QString>

namespace tirva {

class PeFile;

// A downloaded installer whose publisher signature is missing, broken or not the maker's.
class InstallerSignatureError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Proves that an installer's bytes come from the application's publisher before any of them
// runs. `verify` throws InstallerSignatureError with the reason.
class InstallerSignatureCheck {
public:
  virtual ~InstallerSignatureCheck() = default;
  virtual void verify(const QByteArray& installer) = 0;
};

// Who may publish installers: the certificate authorities the publisher's code-signing
// certificate chains to, and the common name of that certificate. A setting of the
// installation, never a literal of the code.
struct InstallerPublisher {
  QByteArray trustAnchorsPem;
  QString signerName;
};

// A check of an installer's signature against the installation's publisher, which also holds
// the version rule: the installer must state a version newer than `running`, since an older
// installer of ours is as validly signed as the newest and must not undo an update.
class PublisherSignatureCheck : public InstallerSignatureCheck {
public:
  explicit PublisherSignatureCheck(InstallerPublisher publisher,
                                   AppVersion running = parseAppVersion(kAppVersionText));

protected:
  const InstallerPublisher& publisher() const { return publisher_; }
  // Throws InstallerSignatureError unless the version resource states a newer version.
  void refuseUnlessNewer(const PeFile& installer) const;

private:
  InstallerPublisher publisher_;
  AppVersion running_;
};

// The Windows code signature (Authenticode) of a PE file, checked in-process: the file's image
// digest (SHA-256, -384 or -512; nothing weaker) must match the signed one, the signature must
// verify, its one signer must chain to the publisher's anchors, be meant for code signing and
// carry the publisher's name. Bytes the signature would not cover (after the table, after the
// one entry, after the signature inside it) are refused, and so is a file whose signed version
// resource is not newer than `running`.
class AuthenticodeSignatureCheck final : public PublisherSignatureCheck {
public:
  using PublisherSignatureCheck::PublisherSignatureCheck;
  void verify(const QByteArray& installer) override;
};

}  // namespace tirva
