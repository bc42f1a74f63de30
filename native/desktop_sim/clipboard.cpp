/*
 * Keeps a simulated clipboard as two maps: format id to memory block, and lower-case format name
 * to registered id. Public methods lock mutex_ once and then use the Locked helpers, which don't
 * lock, since std::mutex can't be taken twice by one thread. The program's path is open, empty,
 * setData, close; content, text, html and replace work whether or not anything holds it open.
 * Texts are stored as zero-terminated blocks and cut at the first zero when read back.
 */
#include "native/desktop_sim/clipboard.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace desktop_sim {

namespace {

std::u16string lowerCase(std::u16string name) {
  // Folds ASCII letters only: "HTML Format" becomes "html format", while names differing in the
  // case of an accented letter stay different.
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return name;
}

}  // namespace

bool Clipboard::open() {
  Guard guard(mutex_);
  // Opening doesn't nest: a second open() before close() fails too.
  if (openHere_ || openElsewhere_) return false;
  openHere_ = true;
  return true;
}

bool Clipboard::close() {
  Guard guard(mutex_);
  // Answers whether this program had it open; a hold from elsewhere stays.
  return std::exchange(openHere_, false);
}

bool Clipboard::isOpen() const {
  Guard guard(mutex_);
  return openHere_ || openElsewhere_;
}

void Clipboard::holdOpenElsewhere(bool held) {
  Guard guard(mutex_);
  openElsewhere_ = held;
}

bool Clipboard::empty() {
  Guard guard(mutex_);
  if (!openHere_) return false;
  emptyLocked();
  return true;
}

void Clipboard::emptyLocked() {
  // The blocks are freed first, because clearing the map alone would lose the only record of them
  // here.
  for (const auto& [format, block] : blocks_) memory_.free(block);
  blocks_.clear();
}

bool Clipboard::setData(unsigned format, std::uint64_t block) {
  Guard guard(mutex_);
  if (!openHere_ || refuseData_ || !memory_.bytes(block)) return false;
  setLocked(format, block);
  return true;
}

void Clipboard::setLocked(unsigned format, std::uint64_t block) {
  const auto [entry, added] = blocks_.try_emplace(format, block);
  // Setting the block already stored must not free it, or the map would keep a freed block.
  if (!added && entry->second != block) {
    memory_.free(entry->second);
    entry->second = block;
  }
}

std::uint64_t Clipboard::data(unsigned format) const {
  Guard guard(mutex_);
  // 0 means either not opened here or no data in that format.
  if (!openHere_) return 0;
  const auto found = blocks_.find(format);
  return found == blocks_.end() ? 0 : found->second;
}

void Clipboard::refuseData(bool refuse) {
  Guard guard(mutex_);
  refuseData_ = refuse;
}

unsigned Clipboard::registerFormat(const std::u16string& name) {
  Guard guard(mutex_);
  if (refuseRegistration_ || name.empty()) return 0;
  return registerLocked(name);
}

unsigned Clipboard::registerLocked(const std::u16string& name) {
  // The map's size before insertion gives the next id: 0xC000 for the first name, 0xC001 for the
  // second. Ids stay unique because names are only removed all together, in reset. For a known
  // name the computed id is dropped and the stored one returned.
  const auto [entry, added] = formats_.try_emplace(
      lowerCase(name), kFirstRegisteredFormat + static_cast<unsigned>(formats_.size()));
  return entry->second;
}

void Clipboard::refuseFormatRegistration(bool refuse) {
  Guard guard(mutex_);
  refuseRegistration_ = refuse;
}

std::optional<std::vector<std::byte>> Clipboard::content(unsigned format) const {
  Guard guard(mutex_);
  const auto found = blocks_.find(format);
  return found == blocks_.end() ? std::nullopt : memory_.bytes(found->second);
}

std::optional<std::u16string> Clipboard::text() const {
  Guard guard(mutex_);
  return textLocked();
}

std::optional<std::u16string> Clipboard::textLocked() const {
  const auto found = blocks_.find(kUnicodeTextFormat);
  if (found == blocks_.end()) return std::nullopt;
  const std::optional<std::vector<std::byte>> bytes = memory_.bytes(found->second);
  if (!bytes) return std::nullopt;
  // An odd last byte is dropped: 7 bytes give 3 characters.
  std::u16string text(bytes->size() / 2, u'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * 2);
  // The search ends even when the block holds no zero, as c_str() adds one.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::optional<std::string> Clipboard::html() const {
  Guard guard(mutex_);
  // Looks the name up without registering it, so a read leaves the ids unchanged.
  const auto format = formats_.find(lowerCase(kHtmlFormatName));
  if (format == formats_.end()) return std::nullopt;
  const auto found = blocks_.find(format->second);
  if (found == blocks_.end()) return std::nullopt;
  const std::optional<std::vector<std::byte>> bytes = memory_.bytes(found->second);
  if (!bytes) return std::nullopt;
  std::string html(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  html.resize(std::strlen(html.c_str()));
  return html;
}

std::uint64_t Clipboard::blockOfText(const std::u16string& text) {
  // Counts the terminating zero: "ab" takes 3 * 2 = 6 bytes.
  const std::size_t size = (text.size() + 1) * sizeof(char16_t);
  const std::uint64_t block = memory_.allocate(size);
  std::byte* bytes = memory_.lock(block);
  if (!bytes) return 0;
  std::memcpy(bytes, text.c_str(), size);
  return block;
}

void Clipboard::replace(std::u16string text, std::optional<std::string> html) {
  Guard guard(mutex_);
  emptyLocked();
  if (const std::uint64_t block = blockOfText(text)) setLocked(kUnicodeTextFormat, block);
  if (!html) return;
  const std::uint64_t block = memory_.allocate(html->size() + 1);
  std::byte* bytes = memory_.lock(block);
  if (!bytes) return;
  std::memcpy(bytes, html->c_str(), html->size() + 1);
  // registerLocked skips the refusal flag, so the HTML goes in even while registration is refused.
  setLocked(registerLocked(kHtmlFormatName), block);
}

std::optional<std::u16string> Clipboard::readTextUnlessOpen() {
  Guard guard(mutex_);
  if (openHere_ || openElsewhere_) return std::nullopt;
  return textLocked();
}

bool Clipboard::writeTextUnlessOpen(const std::u16string& text) {
  Guard guard(mutex_);
  if (openHere_ || openElsewhere_) return false;
  // The new block is made before the old content goes, so a failure here leaves the clipboard as
  // it was.
  const std::uint64_t block = blockOfText(text);
  if (!block) return false;
  emptyLocked();
  setLocked(kUnicodeTextFormat, block);
  return true;
}

void Clipboard::reset() {
  Guard guard(mutex_);
  openHere_ = false;
  openElsewhere_ = false;
  refuseData_ = false;
  refuseRegistration_ = false;
  // Drops the ids without freeing the blocks; Desktop::resetElementsAndInput resets its memory_
  // right after this call.
  blocks_.clear();
  formats_.clear();
}

}  // namespace desktop_sim
