// The simulated word processor must behave like the real object model where the library
// relies on it; otherwise tests of the library would prove nothing.
#include "native/wordsim/word_sim.h"

#include "tests/docfill/sim_fixture.h"

#include <future>
#include <thread>

namespace docfill {
namespace {

using namespace std::chrono_literals;
using test::SimFixture;
using wordsim::CharFormat;
using wordsim::kYellow;

// Reads and writes the simulated objects through the library's own call helpers. The helpers below
// check the result of the call themselves, so a test can use the value directly.
class WordSimTest : public SimFixture {
protected:
  // Opens a second document made of the parts; it becomes `document`.
  void setStory(std::initializer_list<std::pair<std::u16string_view, CharFormat>> parts) {
    // The document starts without text and gets its parts one by one, so each part keeps its own
    // format.
    wordsim::DocumentModel& fresh = instance->addDocument(u"Neu.docx", u"");
    for (const auto& [text, format] : parts) fresh.append(text, format);
    document = &fresh;
  }
  ObjectRef freshDocumentObject() {
    ObjectRef item;
    // Collections count from 1 and the fixture's own document comes first, so the one made by
    // setStory is item 2.
    EXPECT_EQ(calls.getItem(documentsObject().get(), 2, item), hresult::kOk);
    return item;
  }
  std::int32_t longOf(AutomationObject* object, const char16_t* member) {
    // A start value that no expected result uses, so a call that leaves it untouched cannot pass
    // by chance.
    std::int32_t value = -100;
    EXPECT_EQ(calls.getLongProperty(object, member, value), hresult::kOk);
    return value;
  }
  std::u16string textOf(AutomationObject* object) {
    std::u16string text;
    EXPECT_EQ(calls.getStringProperty(object, u"Text", text), hresult::kOk);
    return text;
  }
  ObjectRef objectOf(AutomationObject* object, const char16_t* member) {
    ObjectRef result;
    EXPECT_EQ(calls.getObjectProperty(object, member, result), hresult::kOk);
    return result;
  }
};

// Positions count hidden text even while the text leaves it out. The first paragraph takes 8
// positions with its mark, so the second runs from 8 to 28. That is 20 positions, of which 12
// characters are read until hidden text is asked for.
TEST_F(WordSimTest, ParagraphsEndBehindTheirMarkAndHideHiddenTextUntilAskedFor) {
  setStory(
      {{u"Befund:\r", {}}, {u"unauff", {}}, {u"[intern]", {.hidden = true}}, {u"\u00E4llig", {}}});
  ObjectRef paragraphs = objectOf(freshDocumentObject().get(), u"Paragraphs");
  ASSERT_EQ(longOf(paragraphs.get(), u"Count"), 2);
  ObjectRef second;
  ASSERT_EQ(calls.getItem(paragraphs.get(), 2, second), hresult::kOk);
  ObjectRef range = objectOf(second.get(), u"Range");
  EXPECT_EQ(longOf(range.get(), u"Start"), 8);
  EXPECT_EQ(longOf(range.get(), u"End"), 8 + 6 + 8 + 5 + 1);
  EXPECT_EQ(textOf(range.get()), u"unauff\u00E4llig\r");
  ObjectRef mode = objectOf(range.get(), u"TextRetrievalMode");
  // The mode object acts on the range it was taken from: the same `range` gives the hidden part
  // from here on.
  ASSERT_EQ(calls.setBoolProperty(mode.get(), u"IncludeHiddenText", true), hresult::kOk);
  EXPECT_EQ(textOf(range.get()), u"unauff[intern]\u00E4llig\r");
  ObjectRef outOfRange;
  EXPECT_EQ(calls.getItem(paragraphs.get(), 3, outOfRange), hresult::kBadIndex);
}

// The search runs on the content range itself: a successful Execute moves that range onto the
// match, which is why position, colour and text are read from `content`.
TEST_F(WordSimTest, AHighlightSearchFindsEachHighlightedRunInTurn) {
  setStory({{u"Sehr geehrte ", {}},
            {u"Name", {.highlight = kYellow}},
            {u", Befund ", {}},
            {u"folgt", {.highlight = kYellow}},
            {u"grün", {.highlight = 4}},
            {u".", {}}});
  ObjectRef content = objectOf(freshDocumentObject().get(), u"Content");
  ObjectRef find = objectOf(content.get(), u"Find");
  ASSERT_EQ(calls.invokeMethod(find.get(), u"ClearFormatting", {}, nullptr), hresult::kOk);
  calls.setBoolProperty(find.get(), u"Format", true);
  calls.setBoolProperty(find.get(), u"Highlight", true);
  calls.setStringProperty(find.get(), u"Text", u"");
  calls.setBoolProperty(find.get(), u"Forward", true);
  calls.setLongProperty(find.get(), u"Wrap", 0);
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::u16string>> matches;
  for (;;) {
    AutomationValue found;
    ASSERT_EQ(calls.invokeMethod(find.get(), u"Execute", {}, &found), hresult::kOk);
    ASSERT_EQ(found.kind(), AutomationValue::Kind::boolean);
    // A search without a match is a successful call that answers false. This is the only regular
    // way out of the loop, so the search must not begin again at the start of the document.
    if (!found.boolean()) break;
    matches.emplace_back(longOf(content.get(), u"Start"), longOf(content.get(), u"End"),
                         longOf(content.get(), u"HighlightColorIndex"), textOf(content.get()));
    // Makes the range empty, so that the next search goes on behind this match and does not work
    // inside it.
    ASSERT_EQ(calls.invokeMethodWithInt(content.get(), u"Collapse", 0), hresult::kOk);
  }
  // A run is highlighted text of any colours; mixed colours read as undefined.
  using Match = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::u16string>;
  // The first 13 characters put "Name" at 13 to 17, and the 9 of ", Befund " put the next run at
  // 26. "folgt" and "grün" touch, so they are one match from 26 to 35 in spite of their different
  // colours.
  EXPECT_EQ(matches, (std::vector<Match>{{13, 17, kYellow, u"Name"},
                                         {26, 35, wordsim::kUndefined, u"folgtgrün"}}));
}

// "Frau Muster" has 11 characters, so the range that began at 6 must end at 17. `behind` was taken
// at 10 to 11 before the write and has to move along to still read "!".
TEST_F(WordSimTest, WrittenTextTakesTheFormatOfWhatItReplacesAndTheRangeCoversIt) {
  setStory({{u"Hallo ", {}}, {u"Name", {.highlight = kYellow}}, {u"!", {}}});
  ObjectRef doc = freshDocumentObject();
  ObjectRef target;
  ObjectRef behind;
  ASSERT_EQ(calls.getRange(doc.get(), 6, 10, target), hresult::kOk);
  ASSERT_EQ(calls.getRange(doc.get(), 10, 11, behind), hresult::kOk);
  ASSERT_EQ(calls.setStringProperty(target.get(), u"Text", u"Frau Muster"), hresult::kOk);
  EXPECT_EQ(document->story(), u"Hallo Frau Muster!\r");
  EXPECT_EQ(longOf(target.get(), u"End"), 17);
  EXPECT_EQ(longOf(target.get(), u"HighlightColorIndex"), kYellow);
  EXPECT_EQ(textOf(behind.get()), u"!") << "later ranges follow the edit";
  ASSERT_EQ(calls.setLongProperty(target.get(), u"HighlightColorIndex", 0), hresult::kOk);
  // Position 8 lies inside the new text at 6 to 17, so this reads a character whose highlight was
  // just taken away.
  EXPECT_EQ(document->formatAt(8).highlight, wordsim::kNoHighlight);
}

// Writing or deleting the whole content spares the last paragraph mark. "neu" plus the mark gives
// an end of 4, and Delete reports 3 because it counts only the characters it really removed.
TEST_F(WordSimTest, TheFinalParagraphMarkStays) {
  ObjectRef content = objectOf(documentObject().get(), u"Content");
  ASSERT_EQ(calls.setStringProperty(content.get(), u"Text", u"neu"), hresult::kOk);
  EXPECT_EQ(document->story(), u"neu\r");
  EXPECT_EQ(longOf(content.get(), u"End"), 4) << "the content range reaches the new end";
  AutomationValue deleted;
  ASSERT_EQ(calls.invokeMethod(content.get(), u"Delete", {}, &deleted), hresult::kOk);
  EXPECT_EQ(document->story(), u"\r");
  EXPECT_EQ(deleted.int32(), 3);
}

// One write is made before the record is opened, then a write and a format change inside it. The
// undo list must show two steps, and undoing one must take back both changes of the record while
// the earlier "Z" stays.
TEST_F(WordSimTest, ACustomUndoRecordIsOneUndoStep) {
  ObjectRef doc = documentObject();
  ObjectRef undoRecord = objectOf(application.get(), u"UndoRecord");
  ObjectRef first;
  ObjectRef second;
  calls.getRange(doc.get(), 20, 26, first);
  calls.getRange(doc.get(), 0, 10, second);
  calls.setStringProperty(first.get(), u"Text", u"Z");  // outside the record: a step of its own
  ASSERT_EQ(calls.invokeMethodWithString(undoRecord.get(), u"StartCustomRecord",
                                         u"Tirva KI-Bef\u00FCllung"),
            hresult::kOk);
  calls.setStringProperty(second.get(), u"Text", u"X");
  ObjectRef font = objectOf(second.get(), u"Font");
  ASSERT_EQ(calls.setLongProperty(font.get(), u"Bold", -1), hresult::kOk);
  ASSERT_EQ(calls.invokeMethod(undoRecord.get(), u"EndCustomRecord", {}, nullptr), hresult::kOk);
  EXPECT_EQ(document->story(), u"XabcdefghijZ\r");
  EXPECT_TRUE(document->formatAt(0).bold);
  EXPECT_EQ(document->undoNames(),
            (std::vector<std::u16string>{u"Typing", u"Tirva KI-Bef\u00FCllung"}));
  AutomationValue undone;
  // The argument of Undo is the number of steps to take back.
  const AutomationValue once(std::int32_t{1});
  ASSERT_EQ(calls.invokeMethod(doc.get(), u"Undo", {&once, 1}, &undone), hresult::kOk);
  EXPECT_TRUE(undone.boolean());
  EXPECT_EQ(document->story(), u"0123456789abcdefghijZ\r");
  EXPECT_FALSE(document->formatAt(0).bold);
}

// Such a document is reached through its protected view window and not by opening it, so the test
// goes from the window to its document.
TEST_F(WordSimTest, ProtectedViewDocumentsAreReadOnlyWindows) {
  instance->addProtectedViewDocument(u"Anhang.docx", u"C:\\Downloads");
  ObjectRef windows = objectOf(application.get(), u"ProtectedViewWindows");
  ASSERT_EQ(longOf(windows.get(), u"Count"), 1);
  ObjectRef window;
  ASSERT_EQ(calls.getItem(windows.get(), 1, window), hresult::kOk);
  ObjectRef doc = objectOf(window.get(), u"Document");
  std::u16string path;
  bool readOnly = false;
  calls.getStringProperty(doc.get(), u"Path", path);
  calls.getBoolProperty(doc.get(), u"ReadOnly", readOnly);
  EXPECT_EQ(path, u"C:\\Downloads");
  EXPECT_TRUE(readOnly);
}

// Calls the object directly, without the call helpers, because the wrong call forms are what is
// being tested.
TEST_F(WordSimTest, NamesAreLookedUpIgnoringCaseAndCallFormsAreChecked) {
  ObjectRef doc = documentObject();
  MemberId id = 0;
  EXPECT_EQ(doc->memberId(u"nAmE", id), hresult::kOk);
  EXPECT_EQ(doc->memberId(u"NoSuchMember", id), hresult::kUnknownName);
  MemberId range = 0;
  ASSERT_EQ(doc->memberId(u"Range", range), hresult::kOk);
  MemberId track = 0;
  ASSERT_EQ(doc->memberId(u"TrackRevisions", track), hresult::kOk);
  const AutomationValue on(true);
  // The value is passed as a plain positional argument with an empty list of named ids, which is
  // not enough for a property put.
  EXPECT_EQ(doc->invoke(track, CallKind::propertyPut, {{&on, 1}, {}}, nullptr),
            hresult::kParamNotFound)
      << "a put needs the named property-put argument";
  EXPECT_EQ(doc->invoke(range, CallKind::propertyGet, {}, nullptr), hresult::kMemberNotFound)
      << "a method is no property";
  // The reverse of the check above: a property cannot be called as a method.
  EXPECT_EQ(doc->invoke(track, CallKind::method, {}, nullptr), hresult::kMemberNotFound);
}

// The rule counts calls over different members. Reading Name is call 3 and the first read of Path
// is call 4, which fails; the second read of Path is call 5 and works again, so a rule strikes
// once.
TEST_F(WordSimTest, RulesCanFailTheNthCallOfAnyMember) {
  ObjectRef doc = documentObject();  // calls 1 and 2
  sim.rules().failCall(u"", 4, hresult::kFail);
  std::u16string text;
  EXPECT_EQ(calls.getStringProperty(doc.get(), u"Name", text), hresult::kOk);
  EXPECT_EQ(calls.getStringProperty(doc.get(), u"Path", text), hresult::kFail);
  EXPECT_EQ(calls.getStringProperty(doc.get(), u"Path", text), hresult::kOk);
}

TEST_F(WordSimTest, AHungCallReturnsWhenReleased) {
  ObjectRef doc = documentObject();
  sim.rules().hangCall(u"Name", 1);
  std::u16string name;
  // The hung call blocks its thread, so it runs on another one while the test thread stays free to
  // release it.
  auto call = std::async(std::launch::async,
                         [&] { return calls.getStringProperty(doc.get(), u"Name", name); });
  EXPECT_EQ(call.wait_for(20ms), std::future_status::timeout);
  sim.rules().releaseHungCalls();
  EXPECT_EQ(call.get(), hresult::kOk);
  // `name` is written by the other thread and may be read only after get() has returned.
  EXPECT_EQ(name, u"Brief.docx");
}

}  // namespace
}  // namespace docfill
