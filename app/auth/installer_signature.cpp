/*
 * Decides whether an installer's bytes carry the publisher's signature and a newer version, and
 * throws at the first rule they break. The PE layout yields the signature blob, the blob yields
 * the signed content, and that content names the digest the image must have. Two links are needed:
 * the image must hash to the signed digest, and the signature over that digest must chain to the
 * configured anchors. Only then are the signer's number, purpose and name checked, and last the
 * version. OpenSSL objects are held in Owned pointers, so a refusal at any step frees them.
 */
#include "app/auth/installer_signature.h"

#include "app/auth/pe_file.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace tirva {

namespace {

// The free function is part of the type, so an Owned pointer stores no deleter and cannot be
// paired with the wrong one at run time.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* value) const { Free(value); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// BIO_free returns an int, which does not fit the void function that Deleter expects.
void freeBio(BIO* bio) {
  BIO_free(bio);
}
// Frees the list but not its certificates, which still belong to the signature they were taken
// from.
void freeCertificates(STACK_OF(X509) * certificates) {
  sk_X509_free(certificates);
}

// Being noreturn, it lets callers go on after a failed check as if the condition held, and lets a
// switch end in it without a return value.
[[noreturn]] void refuse(const char* reason) {
  throw InstallerSignatureError(QString::fromLatin1(reason));
}

// The parts of a PE file that the Authenticode digest leaves out, and the signature blob.
struct PeLayout {
  qsizetype checksumOffset = 0;
  qsizetype certificateEntryOffset = 0;  // the data-directory entry of the certificate table
  qsizetype certificateTableOffset = 0;
  QByteArray signature;  // the PKCS#7 SignedData of the certificate entry, padding included
};

PeLayout readPeLayout(const PeFile& pe) {
  const qsizetype fileSize = pe.bytes().size();
  PeLayout layout;
  layout.checksumOffset = pe.checksumOffset();
  // Entry 4 of the PE data directories is the certificate table. Unlike the other entries it holds
  // a plain file offset, so it can be compared with the file size directly.
  layout.certificateEntryOffset = pe.dataDirectoryEntry(4);
  if (layout.certificateEntryOffset < 0) refuse("no certificate table");
  const qsizetype tableOffset = pe.readU32(layout.certificateEntryOffset);
  const qsizetype tableSize = pe.readU32(layout.certificateEntryOffset + 4);
  if (tableOffset == 0 || tableSize == 0) refuse("the file is not signed");
  // The table must start behind its own directory entry, or the last range that imageDigest hashes
  // would have a negative length.
  if (tableOffset < layout.certificateEntryOffset + 8 || tableOffset + tableSize > fileSize)
    refuse("certificate table outside the file");
  // Whatever followed the table would run unsigned.
  if (tableOffset + tableSize != fileSize) refuse("data after the signature");
  // The entry opens with 8 bytes of its own: length (4), revision (2) and type (2). The length
  // counts them, so less than 8 is malformed. With a length of 1001 the table must have 1008
  // bytes, the next multiple of 8.
  const qsizetype entryLength = pe.readU32(tableOffset);
  if (entryLength < 8 || entryLength > tableSize) refuse("malformed certificate entry");
  // One entry fills the table, up to the 8-byte alignment of its end: a second one would be
  // bytes no signature covers.
  if ((entryLength + 7) / 8 * 8 != tableSize) refuse("data after the signature");
  if (pe.readU16(tableOffset + 4) != 0x0200 || pe.readU16(tableOffset + 6) != 0x0002)
    refuse("certificate entry is not a PKCS#7 signature");
  layout.certificateTableOffset = tableOffset;
  // Without the 8 header bytes, an entry of length 1001 leaves a blob of 993 bytes.
  layout.signature = pe.bytes().mid(tableOffset + 8, entryLength - 8);
  return layout;
}

// The SignedData at the start of the entry; after it only the zeros that align the entry.
Owned<PKCS7, PKCS7_free> readSignature(const QByteArray& entry) {
  const auto* start = reinterpret_cast<const unsigned char*>(entry.constData());
  const unsigned char* cursor = start;
  // d2i_PKCS7 moves the cursor behind what it parsed, so the distance from start is the real size
  // of the signature.
  Owned<PKCS7, PKCS7_free> signature(d2i_PKCS7(nullptr, &cursor, long(entry.size())));
  if (!signature || !PKCS7_type_is_signed(signature.get())) refuse("malformed signature");
  const QByteArray rest = entry.mid(cursor - start);
  // Alignment needs at most 7 bytes, so 8 or more, or a single one that is not zero, is refused.
  if (rest.size() >= 8 || rest.count('\0') != rest.size()) refuse("data after the signature");
  return signature;
}

// The image digest: the whole file up to the certificate table, without the checksum and the
// certificate table's directory entry.
QByteArray imageDigest(const QByteArray& file, const PeLayout& layout, const EVP_MD* algorithm) {
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  const char* data = file.constData();
  // Three ranges are hashed, because signing itself fills in the two fields between them. With the
  // checksum at 216, the directory entry at 296 and the table at 5000, they are bytes 0 to 215,
  // 220 to 295 and 304 to 4999.
  const qsizetype afterChecksum = layout.checksumOffset + 4;
  const qsizetype afterEntry = layout.certificateEntryOffset + 8;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || !EVP_DigestInit_ex(context.get(), algorithm, nullptr) ||
      !EVP_DigestUpdate(context.get(), data, size_t(layout.checksumOffset)) ||
      !EVP_DigestUpdate(context.get(), data + afterChecksum,
                        size_t(layout.certificateEntryOffset - afterChecksum)) ||
      !EVP_DigestUpdate(context.get(), data + afterEntry,
                        size_t(layout.certificateTableOffset - afterEntry)) ||
      !EVP_DigestFinal_ex(context.get(), digest, &length)) {
    refuse("cannot compute the image digest");
  }
  return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

// The signed content (SpcIndirectDataContent): its value without the outer tag and length is
// what the signature covers; its second element is the DigestInfo of the image.
struct IndirectData {
  QByteArray signedBytes;
  Owned<X509_SIG, X509_SIG_free> digestInfo;
};

IndirectData readIndirectData(PKCS7* signature) {
  // Built once and kept for later calls; the 1 makes OpenSSL accept the numeric form only.
  static const Owned<ASN1_OBJECT, ASN1_OBJECT_free> indirectDataType(
      OBJ_txt2obj("1.3.6.1.4.1.311.2.1.4", 1));
  PKCS7* contents = signature->d.sign->contents;
  if (!contents || OBJ_cmp(contents->type, indirectDataType.get()) != 0 || !contents->d.other ||
      contents->d.other->type != V_ASN1_SEQUENCE) {
    refuse("the signature does not sign a PE image");
  }
  const ASN1_STRING* sequence = contents->d.other->value.sequence;
  const unsigned char* cursor = sequence->data;
  long length = 0;
  int tag = 0;
  int asn1Class = 0;
  // Steps over the outer tag and length, leaving the cursor at the value. The bit 0x80 in the
  // answer is OpenSSL's sign of a parse error, which includes a length that runs past the data.
  if (ASN1_get_object(&cursor, &length, &tag, &asn1Class, sequence->length) & 0x80)
    refuse("malformed signed content");
  IndirectData data;
  data.signedBytes = QByteArray(reinterpret_cast<const char*>(cursor), int(length));
  const unsigned char* end = cursor + length;
  const unsigned char* element = cursor;
  long elementLength = 0;
  // The first element is only measured, to find where the second one starts.
  if (ASN1_get_object(&element, &elementLength, &tag, &asn1Class, end - cursor) & 0x80)
    refuse("malformed signed content");
  const unsigned char* digestInfo = element + elementLength;
  // X509_SIG has the same structure as a DigestInfo: an algorithm and an octet string.
  data.digestInfo.reset(d2i_X509_SIG(nullptr, &digestInfo, end - (element + elementLength)));
  if (!data.digestInfo) refuse("malformed image digest");
  return data;
}

// The file names its own digest algorithm, and this list limits the choice. The result is the
// algorithm imageDigest must use for the two values to be comparable.
const EVP_MD* acceptedDigest(const X509_SIG* digestInfo) {
  const X509_ALGOR* algorithm = nullptr;
  const ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_get0(digestInfo, &algorithm, &digest);
  switch (OBJ_obj2nid(algorithm->algorithm)) {
    case NID_sha256:
      return EVP_sha256();
    case NID_sha384:
      return EVP_sha384();
    case NID_sha512:
      return EVP_sha512();
    default:
      refuse("the image digest uses a weak or unknown algorithm");
  }
}

Owned<X509_STORE, X509_STORE_free> trustStore(const QByteArray& anchorsPem) {
  Owned<X509_STORE, X509_STORE_free> store(X509_STORE_new());
  Owned<BIO, freeBio> input(BIO_new_mem_buf(anchorsPem.constData(), int(anchorsPem.size())));
  int anchors = 0;
  // The store takes its own reference to each certificate, so the one read here is freed at once.
  // The loop ends at the first read that yields no certificate.
  while (X509* anchor = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store.get(), anchor);
    X509_free(anchor);
    ++anchors;
  }
  if (anchors == 0) refuse("no trusted publisher certificate is configured");
  // Code-signing certificates are not meant for mail; the signer's purpose is checked below.
  X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
  return store;
}

QString commonName(X509* certificate) {
  X509_NAME* subject = X509_get_subject_name(certificate);
  // Searching from -1 finds the first common name in the subject; a subject without one gives an
  // empty string.
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index < 0) return {};
  unsigned char* text = nullptr;
  const int length =
      ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
  if (length < 0) return {};
  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
  OPENSSL_free(text);
  return name;
}

}  // namespace

PublisherSignatureCheck::PublisherSignatureCheck(InstallerPublisher publisher, AppVersion running)
    : publisher_(std::move(publisher)), running_(running) {}

// The same version is refused as well as an older one, and so is a file without a readable
// version.
void PublisherSignatureCheck::refuseUnlessNewer(const PeFile& installer) const {
  const std::optional<AppVersion> version = installer.fileVersion();
  if (!version) refuse("the installer states no version");
  if (*version <= running_) refuse("the installer is not newer than the running version");
}

void AuthenticodeSignatureCheck::verify(const QByteArray& installer) {
  const PeFile pe(installer);
  const PeLayout layout = readPeLayout(pe);
  const Owned<PKCS7, PKCS7_free> signature = readSignature(layout.signature);

  const IndirectData indirect = readIndirectData(signature.get());
  const ASN1_OCTET_STRING* signedDigest = nullptr;
  // signedDigest points into indirect.digestInfo and is not freed separately; its bytes are copied
  // into expected.
  X509_SIG_get0(indirect.digestInfo.get(), nullptr, &signedDigest);
  const QByteArray expected(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signedDigest)),
                            ASN1_STRING_length(signedDigest));
  // The comparison covers the length too, so a signed digest that is too short for its algorithm
  // cannot match.
  if (imageDigest(installer, layout, acceptedDigest(indirect.digestInfo.get())) != expected)
    refuse("the file was changed after it was signed");

  const Owned<X509_STORE, X509_STORE_free> store = trustStore(publisher().trustAnchorsPem);
  Owned<BIO, freeBio> content(
      BIO_new_mem_buf(indirect.signedBytes.constData(), int(indirect.signedBytes.size())));
  // The content is passed in separately because the signature covers signedBytes, without the
  // outer tag and length. No extra certificates are given, so the signer's must be in the
  // signature itself.
  if (PKCS7_verify(signature.get(), nullptr, store.get(), content.get(), nullptr, PKCS7_BINARY) !=
      1) {
    refuse("the signature does not verify against the publisher's certificates");
  }
  const Owned<STACK_OF(X509), freeCertificates> signers(
      PKCS7_get0_signers(signature.get(), nullptr, 0));
  // With exactly one signer, the purpose and name checks below speak for the whole signature.
  if (!signers || sk_X509_num(signers.get()) != 1) refuse("the file must have one signer");
  X509* signer = sk_X509_value(signers.get(), 0);
  // Without the extension OpenSSL reports every use as allowed; a signer must name code signing.
  if (!(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) ||
      !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
    refuse("the signer's certificate is not meant for code signing");
  if (commonName(signer) != publisher().signerName) refuse("the signer is not the publisher");
  // Comes last, when the version resource is known to lie in bytes the signature covers.
  refuseUnlessNewer(pe);
}

}  // namespace tirva
