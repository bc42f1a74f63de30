// Fuzz target of the launch links: the lines a later start writes to the single-instance
// channel, or the arguments the operating system starts the program with, each link then
// queued and read as the drain reads it. The first byte picks the way in (bit 0x80: the
// launch arguments, split at NUL) and the saved FHIR address. Besides crashes and sanitizer
// findings it checks what a queued and a read link promise: a queued link holds no line break
// or other refused character, read fields are trimmed, hold no control, format or separator
// character and a name, birth date or id is at most 100 code points long, a Duria patient id,
// and a FHIR base address that is the saved one.
#include "app/connectors/fhir/fhir_address.h"
#include "app/connectors/links/deep_link.h"
#include "app/core/outside_text.h"
#include "app/platform/base/log.h"
#include "app/shell/deep_link_channel_request.h"
#include "app/shell/deep_link_queue.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

const std::optional<QString> kSavedAddresses[] = {
    std::nullopt, QStringLiteral("https://praxisserver.local:16567/fhir"),
    QStringLiteral("praxis.example"), QStringLiteral("localhost:8443")};
const QDateTime kNow(QDate(2026, 1, 15), QTime(9, 0));

void require(bool promise) {
  if (!promise) std::abort();
}

void requireCleanField(const QString& field) {
  require(field == field.trimmed());
  require(!tirva::containsRefusedCharacter(field) && !field.contains(QChar::ReplacementCharacter));
}

void requireNameField(const QString& field) {
  requireCleanField(field);
  require(tirva::codePointCount(field) <= tirva::kMaxLinkNameCharacters);
}

// Queues what a later start wrote, line by line, until the channel would end the connection.
void receiveOverChannel(const QByteArray& bytes, tirva::DeepLinkQueue& queue) {
  qsizetype from = 0;
  for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', from)) {
    const tirva::DeepLinkChannelRequest request =
        tirva::readDeepLinkChannelRequest(bytes.mid(from, end + 1 - from));
    from = end + 1;
    if (request.kind == tirva::DeepLinkChannelRequest::Kind::refused) return;
    if (request.kind == tirva::DeepLinkChannelRequest::Kind::refusedLink)
      queue.enqueueRefusal(request.refusal);
    if (request.kind == tirva::DeepLinkChannelRequest::Kind::link) {
      require(request.link == request.link.trimmed() && tirva::isTirvaDeepLink(request.link));
      queue.enqueueDeepLink(request.link);
    }
  }
}

// The command line, decoded as the program decodes it (bytes that are no UTF-8 become U+FFFD).
void receiveAsLaunchArguments(const QByteArray& bytes, tirva::DeepLinkQueue& queue) {
  QStringList arguments;
  for (const QByteArray& argument : bytes.split('\0'))
    arguments.append(QString::fromUtf8(argument));
  queue.enqueueLaunchLinks(tirva::launchDeepLinks(arguments));
}

void requireReadLink(const tirva::DeepLinkRequest& request,
                     const std::optional<QString>& savedAddress) {
  if (request.provider == tirva::ApiProvider::duria) {
    const tirva::DuriaDeepLinkParams& params = request.duriaParams;
    require(!params.patientId.isEmpty());
    for (const QString& field :
         {params.vorname, params.nachname, params.geburtsdatum, params.patientId})
      requireNameField(field);
    return;
  }
  const tirva::T2medContext& context = request.fhirContext;
  require(!context.kontextId.isEmpty() && context.receivedAt == kNow);
  require(tirva::isSavedFhirOrigin(context.fhirBasisUrl, savedAddress));
  requireNameField(context.kontextId);
  for (const QString& field : {context.fhirBasisUrl, context.oAuthToken}) requireCleanField(field);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::optional<QString>& savedAddress = kSavedAddresses[(data[0] & 0x7f) % 4];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  tirva::DeepLinkQueue queue;
  if (data[0] & 0x80) {
    receiveAsLaunchArguments(bytes, queue);
  } else {
    receiveOverChannel(bytes, queue);
  }
  for (const QString& link : queue.pending()) {
    require(link == link.trimmed() && tirva::isTirvaDeepLink(link));
    require(!tirva::containsRefusedCharacter(link));
    try {
      requireReadLink(tirva::parseDeepLink(link, savedAddress, kNow), savedAddress);
    } catch (const tirva::DeepLinkException&) {
    }
  }
  return 0;
}
