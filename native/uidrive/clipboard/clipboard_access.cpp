/*
 * Puts text, optionally with an HTML version, on the clipboard and reads the text back to prove it
 * arrived. The memory blocks are filled before the clipboard is opened, so a failed allocation
 * leaves the old content alone. Two scope guards carry the ownership: one frees a block that was
 * not handed over, the other closes the clipboard on each way out. The write must have closed the
 * clipboard before the check opens it again.
 */
#include "native/uidrive/clipboard/clipboard_access.h"

#include "native/uidrive/clipboard/cf_html.h"
#include "native/uidrive/exports/uidrive_exports.h"

#include <cstring>
#include <string>

namespace uidrive {

namespace {

// A block of global memory that is freed unless the clipboard took it.
class OwnedBlock {
public:
  // Tells the two failing steps apart, because each has its own error line.
  enum class Fill { done, allocationFailed, lockFailed };

  explicit OwnedBlock(Platform& platform) : platform_(platform) {}
  ~OwnedBlock() {
    if (block_) platform_.freeBlock(block_);
  }
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;

  // Call it once per object: a second call would overwrite the handle of the first block, which
  // would then not be freed.
  Fill fill(const void* data, std::size_t bytes) {
    block_ = platform_.allocateBlock(bytes);
    if (!block_) return Fill::allocationFailed;
    void* target = platform_.lockBlock(block_);
    // The handle is kept here, so the destructor still frees the block.
    if (!target) return Fill::lockFailed;
    std::memcpy(target, data, bytes);
    platform_.unlockBlock(block_);
    return Fill::done;
  }
  // On success the clipboard owns the memory, and the handle is dropped so that the destructor
  // does not free it a second time. On failure the block stays with this object.
  bool handTo(unsigned format) {
    if (!platform_.setClipboardData(format, block_)) return false;
    block_ = nullptr;
    return true;
  }

private:
  Platform& platform_;
  MemoryBlock block_ = nullptr;
};

// The clipboard opened with retries, closed again at the end of the scope.
class OpenedClipboard {
public:
  explicit OpenedClipboard(Platform& platform) : platform_(platform) {
    // With three attempts there are at most two pauses, 8 ms in all; after the last failure no
    // time is spent waiting.
    for (int attempt = 1; attempt <= kOpenAttempts && !open_; ++attempt) {
      open_ = platform_.openClipboard();
      if (!open_ && attempt < kOpenAttempts) platform_.sleep(kRetryPauseMs);
    }
  }
  ~OpenedClipboard() {
    if (open_) platform_.closeClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  // Must be tested before the clipboard is used, as the constructor reports a failed opening only
  // here.
  explicit operator bool() const { return open_; }

private:
  Platform& platform_;
  bool open_ = false;
};

// Fills the text block; answers the error line's details, or null when it is ready.
const char* fillTextBlock(OwnedBlock& block, std::u16string_view text, bool tagged) {
  // The extra unit copies the terminator along, so the view must come from a zero-terminated
  // string: "abc" takes 8 bytes.
  switch (block.fill(text.data(), (text.size() + 1) * sizeof(char16_t))) {
    case OwnedBlock::Fill::allocationFailed:
      // The suffix names the block when the caller fills two of them.
      return tagged ? "Failed to allocate global memory (text)"
                    : "Failed to allocate global memory";
    case OwnedBlock::Fill::lockFailed:
      return tagged ? "Failed to lock global memory (text)" : "Failed to lock global memory";
    case OwnedBlock::Fill::done:
      break;
  }
  return nullptr;
}

// Opens the clipboard anew, so it also fails when the clipboard cannot be reopened or another
// program has replaced the text in the meantime.
int verified(Platform& platform, ActionLog& log, const char* function, std::u16string_view text) {
  if (clipboardTextEquals(platform, text)) return kUidriveSuccess;
  return log.error(kUidriveFailure, function, "Clipboard verification failed");
}

}  // namespace

int setClipboardText(Platform& platform, ActionLog& log, const char16_t* text) {
  constexpr const char* kFunction = "setClipboardText";
  if (!text) return log.error(kUidriveInvalidParameter, kFunction, "Invalid text parameter");
  const std::u16string_view content(text);
  // Declared outside the inner scope, so a block that was not taken is freed only after the
  // clipboard is closed.
  OwnedBlock block(platform);
  if (const char* failure = fillTextBlock(block, content, false))
    return log.error(kUidriveFailure, kFunction, failure);
  {
    OpenedClipboard clipboard(platform);
    if (!clipboard)
      return log.error(kUidriveFailure, kFunction, "Failed to open clipboard after retries");
    // From here the old content is gone; a failure in the next step leaves the clipboard without
    // it.
    if (!platform.emptyClipboard())
      return log.error(kUidriveFailure, kFunction, "Failed to empty clipboard");
    if (!block.handTo(kUnicodeTextFormat))
      return log.error(kUidriveFailure, kFunction, "Failed to set clipboard data");
  }
  return verified(platform, log, kFunction, content);
}

int setClipboardTextAndHtml(Platform& platform, ActionLog& log, const char16_t* text,
                            const char* htmlFragment) {
  constexpr const char* kFunction = "setClipboardTextAndHtml";
  if (!text || !htmlFragment)
    return log.error(kUidriveInvalidParameter, kFunction, "Invalid parameter");
  const std::u16string_view content(text);
  OwnedBlock textBlock(platform);
  if (const char* failure = fillTextBlock(textBlock, content, true))
    return log.error(kUidriveFailure, kFunction, failure);
  const std::string document = buildCfHtml(htmlFragment);
  OwnedBlock htmlBlock(platform);
  // The byte count includes the terminator after the document, which the document's own offsets do
  // not cover.
  switch (htmlBlock.fill(document.c_str(), document.size() + 1)) {
    case OwnedBlock::Fill::allocationFailed:
      return log.error(kUidriveFailure, kFunction, "Failed to allocate global memory (html)");
    case OwnedBlock::Fill::lockFailed:
      return log.error(kUidriveFailure, kFunction, "Failed to lock global memory (html)");
    case OwnedBlock::Fill::done:
      break;
  }
  {
    OpenedClipboard clipboard(platform);
    if (!clipboard)
      return log.error(kUidriveFailure, kFunction, "Failed to open clipboard after retries");
    if (!platform.emptyClipboard())
      return log.error(kUidriveFailure, kFunction, "Failed to empty clipboard");
    // The text goes first because it is the required format; its failure ends the call before the
    // HTML is tried.
    if (!textBlock.handTo(kUnicodeTextFormat))
      return log.error(kUidriveFailure, kFunction, "Failed to set unicode clipboard data");
    // Best effort: without the HTML version the text alone is pasted.
    if (const unsigned format = platform.registerClipboardFormat(kHtmlFormatName))
      htmlBlock.handTo(format);
  }
  return verified(platform, log, kFunction, content);
}

std::optional<std::u16string> readClipboardText(Platform& platform) {
  OpenedClipboard clipboard(platform);
  if (!clipboard) return std::nullopt;
  return platform.clipboardUnicodeText();
}

// A clipboard that cannot be opened or holds no text equals nothing, not even an empty text.
bool clipboardTextEquals(Platform& platform, std::u16string_view text) {
  const std::optional<std::u16string> current = readClipboardText(platform);
  return current && *current == text;
}

}  // namespace uidrive
