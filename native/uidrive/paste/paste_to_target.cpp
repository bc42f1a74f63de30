#include "native/uidrive/paste/paste_to_target.h"

#include "native/uidrive/click/click_target.h"
#include "native/uidrive/clipboard/clipboard_access.h"
#include "native/uidrive/keys/key_input.h"
#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/target_fields.h"
#include "native/uidrive/targets/target_finder.h"
#include "native/uidrive/text/target_text.h"

namespace uidrive {

namespace {

constexpr int kInsertAtCaretMode = 1;
constexpr int kForegroundSettleMs = 50;
constexpr int kNoValueLogEvery = 10;

int sendPasteChord(Platform& platform) {
  return sendChord(platform, {kCtrlKey}, 'V');
}

// Line breaks as one LF: a rich-text control keeps a pasted CR LF as a lone CR.
std::u16string withLineFeeds(std::u16string_view text) {
  std::u16string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      folded += text[i];
      continue;
    }
    folded += u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return folded;
}

// The text a verified paste waits for, line breaks folded: the whole of it, and its second half
// (from the middle of the clipboard's own text).
struct PasteText {
  explicit PasteText(const std::u16string& clipboard)
      : whole(withLineFeeds(clipboard)),
        secondHalf(withLineFeeds(std::u16string_view(clipboard).substr(clipboard.size() / 2))) {}
  std::u16string whole;
  std::u16string secondHalf;
};

std::size_t commonStart(std::u16string_view a, std::u16string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

std::size_t commonEnd(std::u16string_view a, std::u16string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// What changed in the value: the value without the longest start and end it shares with the
// value before (the end taken first with `endFirst`, for a paste next to text that repeats it).
std::u16string_view changedPart(std::u16string_view before, std::u16string_view value,
                                bool endFirst) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (endFirst) {
    end = commonEnd(before, value);
    start = commonStart(before.substr(0, before.size() - end), value.substr(0, value.size() - end));
  } else {
    start = commonStart(before, value);
    end = commonEnd(before.substr(start), value.substr(start));
  }
  return value.substr(start, value.size() - start - end);
}

// The paste has arrived when the value changed and what changed holds the second half of the
// text, or is a part of the text (a field that limits or trims what it takes), or the field now
// shows just the text (a paste that replaced all of it). A value that already showed the text
// before the keys went (a resend, a blank or a line break the text contains) proves nothing: the
// keys may still be queued, and were the clipboard given back now, the practice system would
// paste the text it held before.
bool showsPaste(const std::u16string& before, const std::u16string& value, const PasteText& text) {
  if (value.empty() || value == before) return false;
  if (value == text.whole) return true;
  for (const bool endFirst : {false, true}) {
    const std::u16string_view changed = changedPart(before, value, endFirst);
    if (!changed.empty() && (changed.find(text.secondHalf) != std::u16string_view::npos ||
                             text.whole.find(changed) != std::u16string::npos))
      return true;
  }
  return false;
}

// Debug lines of an export, behind its tag.
class TaggedLog {
public:
  TaggedLog(ActionLog& log, std::u16string tag) : log_(log), tag_(std::move(tag)) {}
  void operator()(std::u16string_view message) { log_.datedDebug(tag_ + std::u16string(message)); }

private:
  ActionLog& log_;
  std::u16string tag_;
};

}  // namespace

int pasteToTargetSimple(Library& library, const TargetInfo* target, WindowHandle window) {
  if (!target)
    return library.log().error(kUidriveInvalidParameter, "pasteToTargetSimple",
                               "Invalid target parameter");
  if (!library.windowOr(window)) return kUidriveInvalidParameter;
  return sendPasteChord(library.platform());
}

int pasteToTargetWithVerifyEx(Library& library, const TargetInfo* target, WindowHandle window,
                              int timeoutMs) {
  Platform& platform = library.platform();
  TaggedLog debug(library.log(), u"[pasteToTargetWithVerifyEx] ");
  debug(u"Function entered");
  if (!target)
    return library.log().error(kUidriveInvalidParameter, "pasteToTargetWithVerifyEx",
                               "Invalid target parameter");
  if (const int clicked = clickTarget(library, target, window); clicked != 0) {
    debug(formatted("clickTarget failed with code: %d", clicked));
    return clicked;
  }
  debug(u"clickTarget succeeded");
  window = library.windowOr(window);
  debug(formatted("Using target window handle: %llu", static_cast<unsigned long long>(window)));

  std::optional<std::u16string> expected = readClipboardText(platform);
  if (!expected) {
    debug(u"First clipboard check failed, waiting 4ms and retrying...");
    platform.sleep(kRetryPauseMs);
    expected = readClipboardText(platform);
    if (!expected) {
      debug(u"ERROR: No text in clipboard after retry");
      return kUidriveFailure;
    }
    debug(u"Clipboard text available after retry");
  }
  // Clipboard contents stay out of the log: only the length is written.
  debug(formatted("Clipboard text retrieved: %zu characters", expected->size()));

  // The field is found before the paste: the text goes nowhere unless it can be checked, and a
  // retry in a window found again does not paste it twice.
  const ElementRef element = findTargetElement(library, target, window);
  if (!element) {
    debug(u"ERROR: Could not find target element for verification");
    return kUidriveNotFound;
  }

  // What the field shows before the keys go: the paste is proven only by the change it makes.
  const std::u16string before =
      withLineFeeds(platform.textProperty(*element, TextProperty::value).value_or(u""));
  if (const ChordSent sent = sendChordEvents(platform, {kCtrlKey}, 'V');
      sent.inserted != sent.events) {
    debug(formatted("SendInput failed - expected %zu, got: %zu", sent.events, sent.inserted));
    return kUidriveFailure;
  }
  debug(u"SendInput succeeded - Ctrl+V sent");
  const int timeout = timeoutMs < 1 ? kDefaultPasteWaitMs : timeoutMs;
  debug(formatted("Starting verification loop (%dms timeout)", timeout));

  const PasteText wanted(*expected);
  debug(formatted("Expected text length: %zu, partial start index: %zu", expected->size(),
                  expected->size() / 2));
  const std::uint32_t start = platform.tickCount();
  int polls = 0;
  bool cancelled = false;
  const bool arrived = waitUntil(platform, timeout, [&] {
    cancelled = library.monitor().cancelled();
    if (cancelled) return true;
    ++polls;
    const auto value = platform.textProperty(*element, TextProperty::value);
    if (!value || value->empty()) {
      if (polls == 1 || polls % kNoValueLogEvery == 0)
        debug(formatted("getInputTargetText returned null (poll #%d)", polls));
      return false;
    }
    return showsPaste(before, withLineFeeds(*value), wanted);
  });
  if (cancelled) return kUidriveCancelled;
  const std::uint32_t took = platform.tickCount() - start;
  if (!arrived) {
    debug(formatted("VERIFICATION FAILED after %ums, total polls: %d", took, polls));
    return kUidriveFailure;
  }
  debug(formatted("VERIFICATION SUCCESS after %ums, polls: %d", took, polls));
  return kUidriveSuccess;
}

int pasteToTargetDirect(Library& library, const TargetInfo* target, WindowHandle window,
                        const char16_t* text, int mode) {
  constexpr const char* kFunction = "pasteToTargetDirect";
  Platform& platform = library.platform();
  TaggedLog debug(library.log(), u"[pasteToTargetDirect] ");
  debug(u"Function entered");
  if (!target)
    return library.log().error(kUidriveInvalidParameter, kFunction, "Invalid target parameter");
  if (!text)
    return library.log().error(kUidriveInvalidParameter, kFunction, "Invalid text parameter");
  window = library.windowOr(window);
  if (!window) {
    debug(u"ERROR: No target window specified");
    return kUidriveInvalidParameter;
  }
  debug(formatted("Target window: %llu", static_cast<unsigned long long>(window)));
  debug(u"AutomationId: " + automationIdOf(*target));
  debug(formatted("Mode: %d", mode));
  const ElementRef element = findTargetElement(library, target, window);
  if (!element) {
    debug(u"ERROR: Could not find target element");
    return kUidriveNotFound;
  }
  const WindowHandle control = platform.nativeWindow(*element);
  if (!control) {
    debug(u"ERROR: Could not get native window handle from element");
    return kUidriveNotFound;
  }
  debug(formatted("Found control HWND: %llu", static_cast<unsigned long long>(control)));
  if (const WindowHandle root = platform.rootWindow(control)) {
    platform.setForegroundWindow(root);
    platform.sleep(kForegroundSettleMs);
  }
  const std::u16string sent(text);
  const bool insert = mode == kInsertAtCaretMode;
  debug(insert ? u"Using EM_REPLACESEL mode (insert at cursor)"
               : u"Using WM_SETTEXT mode (replace all)");
  debug(formatted("SendMessage result: %ld", platform.sendTextMessage(control, !insert, sent)));
  // Whatever the control made of the message: controls that trim, cut or reformat the text
  // answer like ones that ignore it, and a failure here would have the text sent again.
  return kUidriveSuccess;
}

}  // namespace uidrive
