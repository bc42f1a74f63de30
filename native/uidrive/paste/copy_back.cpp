/*
 * Checks what a field holds by selecting all, copying, and comparing the clipboard with the
 * expected text, both in a normalised form. The clipboard is emptied first, so a copy that never
 * happened cannot pass off older content as the field's. The window is only checked for being
 * given, never focused: the field must already have the focus. The clipboard's earlier content is
 * lost.
 */
#include "native/uidrive/paste/copy_back.h"

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/keys/key_input.h"
#include "native/uidrive/log/log_lines.h"

#include <algorithm>

namespace uidrive {

namespace {

constexpr int kAfterSelectMs = 50;
constexpr int kAfterCopyMs = 100;

// Capitals A to Z are not accepted, so they must be lowered before this test. Blanks and line
// breaks are dropped, so a field's own wrapping makes no difference.
bool kept(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
         (unit >= 0x00C0 && unit <= 0x00FF) ||
         std::u16string_view(u"!,-.:?").find(unit) != std::u16string_view::npos;
}

// One attempt only: a field's copy must not be mistaken for what another program put there.
std::optional<std::u16string> copiedText(Platform& platform) {
  if (!platform.openClipboard()) return std::nullopt;
  std::optional<std::u16string> text = platform.clipboardUnicodeText();
  platform.closeClipboard();
  return text;
}

void writeComparison(Library& library, std::u16string_view copy, std::u16string_view expected,
                     const std::u16string& normalCopy, const std::u16string& normalExpected,
                     bool match) {
  ActionLog& log = library.log();
  if (!log.isOpen()) return;
  // Both texts are a patient's documentation: the block shows lengths and positions only.
  log.line(fullStamp(library.platform().localTime()) + u" VERIFY_SIMPLE_DEBUG:");
  log.line(u"  Clipboard: [redacted]");
  log.line(u"  Expected: [redacted]");
  log.line(formatted("  Lengths: clipboard=%zu, expected=%zu", copy.size(), expected.size()));
  log.line(formatted("  Normalized lengths: %zu vs %zu", normalCopy.size(), normalExpected.size()));
  const std::size_t shorter = std::min(normalCopy.size(), normalExpected.size());
  // Bounded by the shorter text, so neither is read past its end. "abc" against "abd" stops at 2;
  // "abc" against "abcd" stops at 3, where only the lengths show the difference. Positions count
  // in the normalised texts.
  const auto differ =
      std::mismatch(normalCopy.begin(), normalCopy.begin() + shorter, normalExpected.begin());
  const std::size_t position = static_cast<std::size_t>(differ.first - normalCopy.begin());
  if (position < shorter || normalCopy.size() != normalExpected.size())
    log.line(formatted("  First difference at position: %zu", position));
  else
    log.line(u"  No character differences found - strings are identical!");
  log.line(match ? u"  Match: TRUE" : u"  Match: FALSE");
}

}  // namespace

std::u16string normalizeForVerify(std::u16string_view text) {
  std::u16string normal;
  for (char16_t unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (kept(unit)) normal += unit;
  }
  return normal;
}

bool copyMatches(std::u16string_view copy, std::u16string_view expected) {
  const std::u16string normalCopy = normalizeForVerify(copy);
  const std::u16string normalExpected = normalizeForVerify(expected);
  // Nothing to look for (a placeholder empty in this consultation) is always there; a field of
  // blanks only is not the text that was to be pasted.
  if (normalExpected.empty()) return true;
  if (normalCopy.empty()) return false;
  // Either text may contain the other: a field "Dose: 5 mg daily" matches an expected "5 mg", and
  // so does a field that holds only part of what was expected.
  return normalCopy.find(normalExpected) != std::u16string::npos ||
         normalExpected.find(normalCopy) != std::u16string::npos;
}

// Answers -2 without a text or window, -3 when the clipboard, the keys or the copy fail, and -1
// when the texts were compared and differ.
int verifySimple(Library& library, const char16_t* expected, WindowHandle window) {
  Platform& platform = library.platform();
  if (!expected)
    return library.log().error(kUidriveInvalidParameter, "verifySimple",
                               "Invalid expectedText parameter");
  if (!library.windowOr(window)) return kUidriveInvalidParameter;
  if (!platform.openClipboard()) return kUidriveFailure;
  platform.emptyClipboard();
  platform.closeClipboard();
  if (sendChord(platform, {kCtrlKey}, 'A') != 0) return kUidriveFailure;
  platform.sleep(kAfterSelectMs);
  if (sendChord(platform, {kCtrlKey}, 'C') != 0) return kUidriveFailure;
  // SendInput returns before the other program has handled the keys, so the copy needs time to
  // arrive.
  platform.sleep(kAfterCopyMs);
  const std::optional<std::u16string> copied = copiedText(platform);
  const std::u16string normalExpected = normalizeForVerify(expected);
  // An empty field copies nothing, which is right where nothing was to be there.
  if (!copied && !normalExpected.empty()) return kUidriveFailure;
  // Without a copy this is reached only when nothing was expected, and the empty text then
  // matches.
  const std::u16string copy = copied.value_or(std::u16string());
  const bool match = copyMatches(copy, expected);
  writeComparison(library, copy, expected, normalizeForVerify(copy), normalExpected, match);
  return match ? kUidriveSuccess : kUidriveNotFound;
}

}  // namespace uidrive
