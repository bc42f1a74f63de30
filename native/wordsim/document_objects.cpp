/*
 * Presents a document model as an automation object whose properties are read from the model on
 * each request. Whatever stands for a stretch of text is built on a span that the model tracks, so
 * it stays on its text while the story is edited. Handlers tell members apart by name and let the
 * last branch take the names not tested before it, so a new entry in a member table also needs a
 * branch of its own.
 */
#include "native/wordsim/document_objects.h"

#include "native/wordsim/application_objects.h"
#include "native/wordsim/collection_object.h"
#include "native/wordsim/range_objects.h"

#include <array>

namespace wordsim {
namespace {

using docfill::hresult::kBadParamCount;
using docfill::hresult::kFail;
using docfill::hresult::kMemberNotFound;
using docfill::hresult::kOk;

// One paragraph; its "Range" runs from its first character to behind its paragraph mark.
class ParagraphObject final : public SimObject {
public:
  // The document is copied rather than moved into the member, because the span is taken from the
  // same pointer. The bounds are those at creation; afterwards the span follows edits.
  ParagraphObject(std::shared_ptr<DocumentModel> document, ParagraphBounds bounds)
      : document_(document), span_(document->trackSpan(bounds.start, bounds.end, false)) {}

private:
  std::span<const Member> members() const override { return kMembers; }
  HResult getProperty(std::u16string_view, AutomationValue& result) override {
    // Each request gets a span of its own. If the paragraph's span were handed out, moving the
    // range's start or end would move the paragraph too.
    result = AutomationValue(
        makeRangeObject(document_, document_->trackSpan(span_->start, span_->end, false)));
    return kOk;
  }

  static constexpr std::array<Member, 1> kMembers{{{u"Range", get}}};
  std::shared_ptr<DocumentModel> document_;
  std::shared_ptr<Span> span_;
};

// Shares ownership of the model with the ranges and collections it hands out, so these remain
// usable after this object is gone.
class DocumentObject final : public SimObject {
public:
  explicit DocumentObject(std::shared_ptr<DocumentModel> document)
      : document_(std::move(document)) {}

private:
  std::span<const Member> members() const override { return kMembers; }

  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    const DocumentModel& document = *document_;
    if (member == u"Name") {
      result = AutomationValue(document.name);
    } else if (member == u"Path") {
      result = AutomationValue(document.path);
    } else if (member == u"ReadOnly") {
      result = AutomationValue(document.readOnly);
    } else if (member == u"ProtectionType") {
      result = AutomationValue(document.protectionType);
    } else if (member == u"TrackRevisions") {
      result = AutomationValue(document.trackRevisions);
    } else if (member == u"Content") {
      // The two zeros have no effect: for a whole-story span the model sets the ends to 0 and its
      // current length, and renews them after each replacement.
      result = AutomationValue(makeRangeObject(document_, document_->trackSpan(0, 0, true)));
    } else if (member == u"Paragraphs") {
      // The lambdas capture the shared pointer by value, not this object, since the collection can
      // outlive it.
      const std::shared_ptr<DocumentModel>& doc = document_;
      result = AutomationValue(CollectionObject::make([doc] { return doc->paragraphs().size(); },
                                                      [doc](std::size_t index) {
                                                        // Paragraphs are worked out again for each item, so
                                                        // numbers refer to the story as it is now. The
                                                        // collection has already checked the index against a
                                                        // fresh count.
                                                        return make<ParagraphObject>(
                                                            doc, doc->paragraphs()[index]);
                                                      }));
    } else {
      // The model refers to its application weakly, so the application may be gone while a
      // document object is still held; the read then fails.
      std::shared_ptr<ApplicationModel> application = document.application();
      if (!application) return kFail;
      result = AutomationValue(makeApplicationObject(std::move(application)));
    }
    return kOk;
  }

  HResult putProperty(std::u16string_view member, const AutomationValue& value) override {
    if (member != u"TrackRevisions") return kMemberNotFound;
    return valueAsBool(value, document_->trackRevisions);
  }

  HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                     AutomationValue& result) override {
    if (member == u"Undo") {
      // One step is undone when no number is given. The answer is true if at least one step was
      // undone, even when fewer steps existed than were asked for.
      std::int32_t times = 1;
      if (arguments.count() > 1) return kBadParamCount;
      if (arguments.count() == 1) {
        if (HResult read = arguments.int32(0, times); !docfill::succeeded(read)) return read;
      }
      result = AutomationValue(document_->undo(times));
      return kOk;
    }
    // Range(start, end); without arguments the whole story.
    if (arguments.count() != 0 && arguments.count() != 2) return kBadParamCount;
    // Even without arguments this is an ordinary span, unlike that of "Content": in the story
    // "ab\r" it covers 0 to 3, and later edits move its ends instead of resetting them to the full
    // length.
    std::int32_t start = 0;
    std::int32_t end = document_->length();
    if (arguments.count() == 2) {
      // Both numbers are read before a span is created. Positions outside the story are not
      // refused but clamped by trackSpan, so 0 and 100 in a story of length 3 give 0 to 3.
      if (HResult read = arguments.int32(0, start); !docfill::succeeded(read)) return read;
      if (HResult read = arguments.int32(1, end); !docfill::succeeded(read)) return read;
    }
    result = AutomationValue(makeRangeObject(document_, document_->trackSpan(start, end, false)));
    return kOk;
  }

  static constexpr std::array<Member, 10> kMembers{{{u"Name", get},
                                                    {u"Path", get},
                                                    {u"ReadOnly", get},
                                                    {u"ProtectionType", get},
                                                    {u"TrackRevisions", get | put},
                                                    {u"Content", get},
                                                    {u"Paragraphs", get},
                                                    {u"Application", get},
                                                    {u"Range", method},
                                                    {u"Undo", method}}};
  std::shared_ptr<DocumentModel> document_;
};

}  // namespace

ObjectRef makeDocumentObject(std::shared_ptr<DocumentModel> document) {
  return ObjectRef::adopt(new DocumentObject(std::move(document)));
}

}  // namespace wordsim
