/*
 * Puts the tests' certificates into the current user's root store and takes them out again. The
 * constructor keeps the decoded bytes of each certificate, and the destructor uses them to find
 * the same ones in a freshly opened store.
 */
#include "tests/auth/windows/trusted_test_roots.h"

namespace tirva::wintest {

namespace {

// The registry store itself: what it writes is read by the system's next chain engine.
HCERTSTORE openUserRoots() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER,
                       L"Root");
}

// The first call only asks for the size, the second fills the buffer. Text that can't be decoded
// gives an empty result.
std::vector<BYTE> derOfPem(const std::string& pem) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                            &size, nullptr, nullptr))
    return {};
  std::vector<BYTE> der(size);
  CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                       nullptr, nullptr);
  return der;
}

}  // namespace

TrustedTestRoots::TrustedTestRoots(const std::vector<std::string>& pems) {
  const HCERTSTORE roots = openUserRoots();
  added_ = roots != nullptr;
  for (const std::string& pem : pems) {
    std::vector<BYTE> der = derOfPem(pem);
    // One failure keeps this false and skips the remaining additions; a store that did not open is
    // never used.
    added_ =
        added_ && !der.empty() &&
        CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(), DWORD(der.size()),
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    certificates_.push_back(std::move(der));
  }
  if (roots) CertCloseStore(roots, 0);  // writes the store
}

TrustedTestRoots::~TrustedTestRoots() {
  const HCERTSTORE roots = openUserRoots();
  if (!roots) return;
  for (const std::vector<BYTE>& der : certificates_) {
    const PCCERT_CONTEXT certificate =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), DWORD(der.size()));
    // Bytes that failed to decode were kept as an empty entry, which yields no context here.
    if (!certificate) continue;
    if (const PCCERT_CONTEXT stored = CertFindCertificateInStore(
            roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr))
      CertDeleteCertificateFromStore(stored);  // frees `stored`
    CertFreeCertificateContext(certificate);
  }
  CertCloseStore(roots, 0);
}

}  // namespace tirva::wintest
