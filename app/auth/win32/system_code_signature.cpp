/*
 * Decides whether a signed program comes from a given publisher. The system verifies the file
 * first; only when it accepts the signature are the signer's chain, the publisher's anchors, the
 * code-signing purpose and the common name examined, and the first failure becomes the reason in
 * the verdict. A file on disk and bytes in memory share this path, the bytes after being written
 * to a temporary file. The signer's data belongs to the system's verification state, so it is read
 * before that state is closed.
 */
#include "app/auth/win32/system_code_signature.h"

#include "app/platform/system/win32/private_temporary_file.h"
#include "app/platform/system/win32/system_error.h"

#include <wincrypt.h>
#include <wintrust.h>

#include <softpub.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tirva::win32 {

namespace {

constexpr char kUntrustedRoot[] =
    "the signature does not lead to a root certificate this computer trusts";
constexpr char kNotForCodeSigning[] = "the signer's certificate is not meant for code signing";
constexpr char kRevoked[] = "a certificate of the signature was revoked";
constexpr char kRevocationUnknown[] =
    "whether a certificate of the signature was revoked cannot be checked";

// Several codes may share one reason; refusalFor() takes the first row whose code matches.
struct TrustRefusal {
  LONG result;
  const char* reason;
};

// What the system's answers mean for the user; any other is named by its code.
constexpr TrustRefusal kTrustRefusals[] = {
    {TRUST_E_NOSIGNATURE, "the file is not signed"},
    {TRUST_E_SUBJECT_FORM_UNKNOWN, "the file is not a program the system can check"},
    {CRYPT_E_FILE_ERROR, "the file cannot be read"},
    {TRUST_E_BAD_DIGEST, "the file was changed after it was signed"},
    {CERT_E_UNTRUSTEDROOT, kUntrustedRoot},
    {CERT_E_UNTRUSTEDTESTROOT, kUntrustedRoot},
    {CERT_E_CHAINING, kUntrustedRoot},
    {TRUST_E_CERT_SIGNATURE, "a certificate of the signature is damaged or forged"},
    {CERT_E_REVOKED, kRevoked},
    {CRYPT_E_REVOKED, kRevoked},
    {CERT_E_REVOCATION_FAILURE, kRevocationUnknown},
    {CRYPT_E_NO_REVOCATION_CHECK, kRevocationUnknown},
    {CRYPT_E_REVOCATION_OFFLINE, kRevocationUnknown},
    {CERT_E_EXPIRED, "a certificate of the signature was not valid when the file was signed"},
    {TRUST_E_EXPLICIT_DISTRUST, "a certificate of the signature is distrusted on this computer"},
    {TRUST_E_SUBJECT_NOT_TRUSTED, "the signature is not trusted on this computer"},
    {CERT_E_WRONG_USAGE, kNotForCodeSigning},
};

CodeSignatureVerdict refusal(std::string reason) {
  return {false, std::move(reason)};
}

CodeSignatureVerdict refusalFor(LONG result) {
  for (const TrustRefusal& known : kTrustRefusals)
    if (known.result == result) return refusal(known.reason);
  // Ten characters and the terminator are needed: 0x and eight hexadecimal digits. The cast to
  // unsigned prints a negative result in its usual form, such as 0x80004005.
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(result));
  return refusal(std::string("the system refused the signature (error ") + code + ")");
}

// One verification by the system, whose state (the signer's chain and certificates) stays
// readable until the object ends; the state is closed on every path.
class SystemTrustCheck {
public:
  // Keeps the handle and a pointer into the path, not copies, so both must stay valid until the
  // object is destroyed.
  SystemTrustCheck(HANDLE file, const std::wstring& path) {
    file_.cbStruct = sizeof(file_);
    file_.pcwszFilePath = path.c_str();
    file_.hFile = file;
    data_.cbStruct = sizeof(data_);
    // No dialog may appear; the answer is reported through the result alone.
    data_.dwUIChoice = WTD_UI_NONE;
    // Every certificate of the chain, the root's included. A time stamp is honoured as it is
    // by default: without the lifetime-signing flag a counter-signed time is the time checked.
    data_.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data_.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &file_;
    // This action keeps the state alive after the call, which provider() needs and the destructor
    // has to close.
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  ~SystemTrustCheck() {
    // The state has to be closed after a refusal too, with the same data structure that opened it.
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  // A copy would point to the file information of the first object and close the same state a
  // second time.
  SystemTrustCheck(const SystemTrustCheck&) = delete;
  SystemTrustCheck& operator=(const SystemTrustCheck&) = delete;

  LONG result() const { return result_; }
  // The returned data belongs to the state: callers must not free it or use it after this object
  // is gone.
  CRYPT_PROVIDER_DATA* provider() const {
    return WTHelperProvDataFromStateData(data_.hWVTStateData);
  }

private:
  GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_FILE_INFO file_{};
  WINTRUST_DATA data_{};
  LONG result_ = 0;
};

struct CertificateStoreCloser {
  void operator()(void* store) const { CertCloseStore(store, 0); }
};
using CertificateStore = std::unique_ptr<void, CertificateStoreCloser>;

// The certificates of a PEM text, in a store of their own; none when it holds none.
CertificateStore anchorStore(const std::string& pem) {
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  // A store in memory starts empty and leaves the certificate stores of the system untouched.
  CertificateStore store(
      CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  int anchors = 0;
  // The search resumes just after the last begin marker, so a block that cannot be decoded is
  // skipped and the next one still counts. With one good and one damaged block the count is 1.
  for (std::size_t begin = pem.find(kBegin); store && begin != std::string::npos;
       begin = pem.find(kBegin, begin + kBegin.size())) {
    const std::size_t end = pem.find(kEnd, begin);
    // A block without its end marker stops the search; certificates found earlier remain in the
    // store.
    if (end == std::string::npos) break;
    const DWORD blockSize = DWORD(end + kEnd.size() - begin);
    DWORD size = 0;
    // The first call only asks for the decoded size, and the second fills the buffer.
    if (!CryptStringToBinaryA(pem.data() + begin, blockSize, CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr))
      continue;
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(pem.data() + begin, blockSize, CRYPT_STRING_BASE64HEADER, der.data(),
                             &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_ALWAYS, nullptr))
      ++anchors;
  }
  // A store without certificates is given back as none, which signerVerdict() reports as a missing
  // configuration instead of a foreign authority.
  return anchors > 0 ? std::move(store) : CertificateStore();
}

// Looks at every element, from the signer's own certificate at index 0 to the end of the chain,
// for one that is itself in the store. The match is on the certificate, not on its name.
bool passesThroughAnchor(const CERT_SIMPLE_CHAIN& chain, HCERTSTORE anchors) {
  for (DWORD i = 0; i < chain.cElement; ++i) {
    if (PCCERT_CONTEXT anchor =
            CertFindCertificateInStore(anchors, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                       chain.rgpElement[i]->pCertContext, nullptr)) {
      // The search hands over a reference of its own, which has to be released.
      CertFreeCertificateContext(anchor);
      return true;
    }
  }
  return false;
}

// Only with the extension itself: a certificate without one counts as good for every use.
bool meantForCodeSigning(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size))
    return false;
  // The buffer holds the structure and also the identifier strings it points to, so it must live
  // as long as usage is read.
  std::vector<BYTE> buffer(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size))
    return false;
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
    if (std::string_view(usage->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_CODE_SIGNING) return true;
  return false;
}

std::wstring commonNameOf(PCCERT_CONTEXT certificate) {
  void* commonName = const_cast<char*>(szOID_COMMON_NAME);
  const DWORD length =
      CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, nullptr, 0);
  // The length includes the terminator: for the name "Abc" it is 4, and the result is cut back to
  // 3 characters. A certificate without a common name gives length 1 and so an empty text.
  std::wstring name(length, L'\0');
  CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, name.data(), length);
  name.resize(length > 0 ? length - 1 : 0);  // without the terminator
  return name;
}

// Runs after the system has accepted the signature and narrows that answer to one publisher. It
// reads the first signer and its first chain, so the counts are checked before anything is
// indexed.
CodeSignatureVerdict signerVerdict(CRYPT_PROVIDER_DATA* provider, const CodePublisher& publisher) {
  // With several signers, the one examined below might not be the one that matters.
  if (!provider || provider->csSigners != 1) return refusal("the file must have one signer");
  const CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (!signer || signer->csCertChain == 0 || !signer->pChainContext ||
      signer->pChainContext->cChain == 0)
    return refusal("the signer's certificate cannot be read");
  // A trust provider that lets a chain pass which ends short of any root (Wine's does) would
  // take any self-made certificate; the chain the system built must reach a trusted root.
  constexpr DWORD kUnanchored = CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT |
                                CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_CYCLIC |
                                CERT_TRUST_IS_EXPLICIT_DISTRUST | CERT_TRUST_IS_REVOKED;
  // Expiry is not among these errors: the system has already judged it, and a time stamp can vouch
  // for a certificate that has expired since.
  if (signer->pChainContext->TrustStatus.dwErrorStatus & kUnanchored)
    return refusal(kUntrustedRoot);
  const CertificateStore anchors = anchorStore(publisher.anchorsPem);
  if (!anchors) return refusal("no trusted publisher certificate is configured");
  // The system trusts many authorities; only the publisher's may vouch for its name.
  if (!passesThroughAnchor(*signer->pChainContext->rgpChain[0], anchors.get()))
    return refusal("the signature does not come from the publisher's certificate authority");
  // The chain starts with the signer's own certificate, the one whose purpose and name count.
  const PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
  if (!meantForCodeSigning(certificate)) return refusal(kNotForCodeSigning);
  // An exact comparison: a difference in case or spacing is enough to refuse.
  if (commonNameOf(certificate) != publisher.commonName)
    return refusal("the signer is not the publisher");
  return {true, {}};
}

CodeSignatureVerdict checkOpenFile(HANDLE file, const std::wstring& path,
                                   const CodePublisher& publisher) {
  const SystemTrustCheck check(file, path);
  if (check.result() != ERROR_SUCCESS) return refusalFor(check.result());
  // The verdict is formed while check still exists, because the provider data ends with it.
  return signerVerdict(check.provider(), publisher);
}

}  // namespace

CodeSignatureVerdict checkSignedFile(const std::wstring& path, const CodePublisher& publisher) {
  // Others may read the file meanwhile, but cannot open it for writing or deletion while this
  // handle is open.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return refusal(withSystemError("the file cannot be read"));
  CodeSignatureVerdict verdict = checkOpenFile(file, path, publisher);
  // The verification state ended inside checkOpenFile(), so the handle is no longer in use when it
  // is closed.
  CloseHandle(file);
  return verdict;
}

// The system's check works on a file, so the bytes are written out first. The same open handle
// serves the writing and the check, and the temporary file object lives until the verdict is
// formed.
CodeSignatureVerdict checkSignedBytes(std::string_view bytes, const CodePublisher& publisher) {
  PrivateTemporaryFile file;
  if (!file.isOpen() || !file.write(bytes)) return refusal(file.problem());
  return checkOpenFile(file.handle(), file.path(), publisher);
}

}  // namespace tirva::win32
