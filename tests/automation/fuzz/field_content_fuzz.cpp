// Fuzz target of the field texts from the backend as an automation run shapes them: the
// per-key multi-send of a group and the join step of an action's transformation. The first byte
// picks the flags of both. Besides crashes and sanitizer findings (a deeply nested list must be
// refused, not read into a stack overflow) it checks that a refusal never quotes the text.
#include "app/automation/automation_errors.h"
#include "app/automation/content_transformer.h"
#include "app/automation/multi_send.h"
#include "app/platform/base/log.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QString kMarker = QStringLiteral("Mustermann");

void requireNoQuote(const tirva::AutomationArgumentError& error, const QString& content) {
  if (content.contains(kMarker) && error.message().contains(kMarker)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const QString content =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  tirva::SendEachJsonKeyConfig perKey;
  perKey.removePlusSigns = flags & 0x01;
  perKey.extractIcdCodesOnly = (flags & 0x02) && !perKey.removePlusSigns;
  perKey.albisIcdFormat = flags & 0x04;
  try {
    tirva::applyMultiSendStrategy(content, perKey);
  } catch (const tirva::AutomationArgumentError& error) {
    requireNoQuote(error, content);
  }
  tirva::JoinJsonKeysConfig join;
  join.delimiter = QStringLiteral(", ");
  join.icdSuffixMode = static_cast<tirva::IcdSuffixMode>((flags >> 3) % 3);
  try {
    tirva::ContentTransformer().apply(content, join);
  } catch (const tirva::AutomationArgumentError& error) {
    requireNoQuote(error, content);
  }
  return 0;
}
