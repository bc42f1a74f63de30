#pragma once

// The system's own check of a Windows program's code signature (Authenticode), for update
// installers. Plain Win32 without Qt, so that the Windows test program proves it under Wine.

#include <string>
#include <string_view>

namespace tirva::win32 {

// Whom an installer must come from: the certificate authorities (PEM) one of which the
// signer's chain must pass through, and the common name of the signer's certificate.
struct CodePublisher {
  std::string anchorsPem;
  std::wstring commonName;
};

// Whether a file's signature is trusted, and if not why, in words for the user and the log
// (never a path).
struct CodeSignatureVerdict {
  bool trusted = false;
  std::string reason;
};

// The PE file at `path`, checked by the system (WinVerifyTrust, the generic verify action):
// the image digest, the signature, the chain up to a root this computer trusts with the
// revocation of every certificate in it, a counter-signed time stamp as the time of signing.
// Then the one signer's chain must pass through one of the publisher's authorities, and the
// signer's certificate must name code signing among its extended key uses and carry the
// publisher's common name.
CodeSignatureVerdict checkSignedFile(const std::wstring& path, const CodePublisher& publisher);
// The same for bytes in memory: written to a PrivateTemporaryFile, checked there through the
// handle that keeps everyone else from changing it, and removed.
CodeSignatureVerdict checkSignedBytes(std::string_view bytes, const CodePublisher& publisher);

}  // namespace tirva::win32
