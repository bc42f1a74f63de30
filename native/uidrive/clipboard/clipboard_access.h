#pragma once

#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

#include <optional>
#include <string>
#include <string_view>

// The clipboard: Unicode text, and beside it the "HTML Format" version of a content. Another
// program may hold the clipboard open: it is tried kOpenAttempts times, kRetryPauseMs apart.
namespace uidrive {

constexpr unsigned kUnicodeTextFormat = 13;  // CF_UNICODETEXT
inline constexpr char16_t kHtmlFormatName[] = u"HTML Format";
constexpr int kOpenAttempts = 3;
constexpr int kRetryPauseMs = 4;

// Replaces the clipboard's content with the text and proves by reading it back that it is
// there. Every failure writes its error line and answers -2 or -3.
int setClipboardText(Platform& platform, ActionLog& log, const char16_t* text);
// The same with the CF_HTML document of the UTF-8 fragment beside the text; the HTML version
// is best effort and not read back.
int setClipboardTextAndHtml(Platform& platform, ActionLog& log, const char16_t* text,
                            const char* htmlFragment);

// A copy of the clipboard's Unicode text; none when it cannot be opened or holds none.
std::optional<std::u16string> readClipboardText(Platform& platform);
bool clipboardTextEquals(Platform& platform, std::u16string_view text);

}  // namespace uidrive
