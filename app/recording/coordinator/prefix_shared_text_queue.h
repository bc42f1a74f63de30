#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <utility>

namespace tirva {

// A first-in first-out queue of texts, each with its `Tag`, that keeps a text as the part after
// the longest beginning it shares with one of the `kWindow` texts queued just before it. The
// backend resends the whole transcript with every update, so a queue that falls behind a fast
// feed would otherwise hold an amount of text that grows with the square of the feed's length.
// Texts come out exactly as they went in.
template <typename Tag>
class PrefixSharedTextQueue {
public:
  // Texts of other kinds come between the transcripts (a documentation text, a phase); a few
  // back is enough to find the previous transcript.
  static constexpr std::size_t kWindow = 8;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // The characters the queue keeps, its windows included.
  qsizetype heldCharacters() const {
    qsizetype held = 0;
    for (const Entry& entry : entries_) held += entry.rest.size();
    for (const QString& text : recentPushed_) held += text.size();
    for (const QString& text : recentPopped_) held += text.size();
    return held;
  }

  void push(const QString& text, Tag tag) {
    Entry entry{0, 0, QString(), std::move(tag)};
    for (std::size_t back = 1; back <= recentPushed_.size(); ++back) {
      const QString& earlier = recentPushed_[recentPushed_.size() - back];
      const qsizetype shared = sharedBeginning(earlier, text);
      if (shared > entry.shared) entry = Entry{back, shared, QString(), std::move(entry.tag)};
    }
    entry.rest = text.mid(entry.shared);
    entries_.push_back(std::move(entry));
    remember(recentPushed_, text);
  }

  // The oldest text and its tag; the queue must not be empty.
  std::pair<QString, Tag> pop() {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    QString text =
        entry.shared == 0
            ? std::move(entry.rest)
            : recentPopped_[recentPopped_.size() - entry.back].left(entry.shared) + entry.rest;
    if (entries_.empty()) {
      // Nothing left refers to what went before: an idle queue holds no text.
      recentPushed_.clear();
      recentPopped_.clear();
    } else {
      remember(recentPopped_, text);
    }
    return {std::move(text), std::move(entry.tag)};
  }

private:
  struct Entry {
    std::size_t back;  // how many texts before this one its shared beginning comes from
    qsizetype shared;  // the length of that beginning; 0 when `rest` is the whole text
    QString rest;
    Tag tag;
  };

  // Block by block with memcmp, which is many times faster than a character loop: this runs on
  // the UI thread for every text, over texts as long as the consultation's transcript.
  static qsizetype sharedBeginning(const QString& a, const QString& b) {
    constexpr qsizetype kBlock = 256;
    const qsizetype length = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at + kBlock <= length &&
           std::memcmp(a.constData() + at, b.constData() + at, kBlock * sizeof(QChar)) == 0)
      at += kBlock;
    return std::mismatch(a.cbegin() + at, a.cbegin() + length, b.cbegin() + at).first - a.cbegin();
  }

  static void remember(std::deque<QString>& recent, const QString& text) {
    recent.push_back(text);
    if (recent.size() > kWindow) recent.pop_front();
  }

  std::deque<Entry> entries_;
  // The whole texts of the last pushed and the last popped entries: an entry's shared beginning
  // is read from the first when it is pushed and from the second when it is popped, by which time
  // every entry before it has been popped.
  std::deque<QString> recentPushed_;
  std::deque<QString> recentPopped_;
};

}  // namespace tirva
