/*
 * Fixes how a step of an automation sequence is stored, compared and shown.
 * SequenceAction::fromJson refuses a wrong outer shape but takes a delay whose milliseconds are a
 * text; such a value shows up later, when describe() throws ConfigFormatError, whereas
 * isGroupSeparator() and skipCondition() just answer that there is none. The optional
 * transformation of a step has its own reader and writer, which fill in and leave out defaults.
 * The table kStoredActions serves several tests, which pick its rows by index.
 */
#include "app/automation/sequence_action.h"
#include "app/automation/automation_errors.h"
#include "app/automation/execution_result.h"
#include "app/config/config_format_error.h"
#include "app/config/setup_data.h"

#include "tests/automation/transformation_configs.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::join;

// Malformed JSON would throw from the parser, not as a ConfigFormatError, so rows meant to be
// refused must still be valid JSON.
SequenceAction action(const char* json) {
  return SequenceAction::fromJson(Json::parse(json));
}

// Every stored action type with its parameters, as the sequence builder writes them.
const char* const kStoredActions[] = {
    R"({"type":"ensureWindowFocus","targetId":null,"parameters":{}})",
    R"({"type":"clickTarget","targetId":"befund","parameters":{}})",
    R"({"type":"pasteToTargetSimple","targetId":"befund","parameters":{"text":"{findings}","skipIfEmpty":"{findings}"}})",
    R"({"type":"pasteToTargetWithVerify","targetId":"befund","parameters":{"text":"{history}","timeoutMs":800}})",
    R"({"type":"pasteShiftInsert","targetId":"icd","parameters":{"text":"{icd}"},"preprocessingConfig":{"type":"join_json_keys","delimiter":", ","icdSuffixMode":"strip","prefix":"<","suffix":">"}})",
    R"({"type":"pasteToTargetDirect","targetId":"befund","parameters":{"text":"x","mode":1}})",
    R"({"type":"verifySimple","targetId":null,"parameters":{"expectedText":"ok"}})",
    R"({"type":"sendKey","targetId":null,"parameters":{"vkCode":-3}})",
    R"({"type":"sendKeySequence","targetId":null,"parameters":{"sequence":"{TAB}","delayMs":5}})",
    R"({"type":"delay","targetId":null,"parameters":{"milliseconds":123}})",
    R"({"type":"waitForFieldEmpty","targetId":"befund","parameters":{"timeout":2000}})",
    R"({"type":"waitForFieldChange","targetId":"befund","parameters":{"timeout":2000}})",
    R"({"type":"waitForTargetContainsPartialText","targetId":"titel","parameters":{"searchText":"Akte","timeout":3000}})",
    R"({"type":"setClipboardText","targetId":null,"parameters":{"text":"a\nb"},"preprocessingConfig":{"type":"newline_replacement","replacementText":" / "}})",
    R"({"type":"pasteToFocused","targetId":null,"parameters":{"text":"{therapy}"},"preprocessingConfig":{"type":"join_json_keys","delimiter":";"}})",
    R"({"type":"pasteToFocusedShiftInsert","targetId":null,"parameters":{"text":"{rezept}"}})",
    R"({"type":"targetContainsPartialText","targetId":"titel","parameters":{"searchText":"Akte"}})",
};

TEST(SequenceActionJson, EveryActionTypeRoundTripsUnchanged) {
  for (const char* stored : kStoredActions) {
    const SequenceAction read = action(stored);
    // Compared as text: a row must be compact and list its keys in the order toJson writes them
    // (type, targetId, parameters, preprocessingConfig), or this fails.
    EXPECT_EQ(read.toJson().dump(), stored);
    EXPECT_EQ(SequenceAction::fromJson(read.toJson()), read) << stored;
  }
}

TEST(SequenceActionJson, ReadsTheTransformationAndItsDefaults) {
  // Row 4 is the pasteShiftInsert step with every transformation field set. Inserting a row before
  // it would shift this test and the description test.
  const SequenceAction joined = action(kStoredActions[4]);
  EXPECT_EQ(joined.preprocessingConfig,
            PreprocessingConfig(join(", ", IcdSuffixMode::strip, "<", ">")));
  // A missing or null field takes its default, and so does an unknown suffix mode: "Strip" with a
  // capital S and the number 3 both fall back. The type decides whether there is a transformation
  // at all; an unknown, mistyped or missing one gives none.
  const struct {
    const char* json;
    std::optional<PreprocessingConfig> expected;
  } cases[] = {
      {R"({"type":"join_json_keys"})", JoinJsonKeysConfig{}},
      {R"({"type":"join_json_keys","delimiter":null,"icdSuffixMode":"addPlus"})",
       join("", IcdSuffixMode::addPlus)},
      {R"({"type":"join_json_keys","delimiter":"-","icdSuffixMode":"Strip"})", join("-")},
      {R"({"type":"join_json_keys","icdSuffixMode":3})", JoinJsonKeysConfig{}},
      {R"({"type":"newline_replacement"})", NewlineReplacementConfig{}},
      {R"({"type":"newline_replacement","replacementText":null})", NewlineReplacementConfig{}},
      {R"({"type":"unknown","replacementText":"x"})", std::nullopt},
      {R"({"type":7})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(preprocessingConfigFromJson(Json::parse(testCase.json)), testCase.expected)
        << testCase.json;
  }
}

TEST(SequenceActionJson, DefaultsOfATransformationAreLeftOut) {
  // The delimiter is written even when it is empty, as the second check shows. The suffix mode
  // appears only when it differs from the default, and the empty prefix and suffix are left out.
  EXPECT_EQ(preprocessingConfigToJson(join(", ")).dump(),
            R"({"type":"join_json_keys","delimiter":", "})");
  EXPECT_EQ(preprocessingConfigToJson(join("", IcdSuffixMode::addPlus)).dump(),
            R"({"type":"join_json_keys","delimiter":"","icdSuffixMode":"addPlus"})");
  // The replacement text, like the delimiter, is written although it is empty.
  EXPECT_EQ(preprocessingConfigToJson(NewlineReplacementConfig{}).dump(),
            R"({"type":"newline_replacement","replacementText":""})");
}

TEST(SequenceActionJson, UnknownTransformationIsDroppedAndNullTargetIsKept) {
  const SequenceAction read = action(
      R"({"type":"delay","parameters":{"milliseconds":5},"preprocessingConfig":{"type":"unknown"}})");
  // An unknown transformation does not make the step fail, but it is lost: written back, the step
  // no longer has the entry.
  EXPECT_EQ(read.preprocessingConfig, std::nullopt);
  EXPECT_EQ(read.targetId, std::nullopt);
  // The input has no targetId; the output spells it out as null.
  EXPECT_EQ(read.toJson().dump(),
            R"({"type":"delay","targetId":null,"parameters":{"milliseconds":5}})");
  EXPECT_EQ(
      action(R"({"type":"delay","parameters":{},"preprocessingConfig":null})").preprocessingConfig,
      std::nullopt);
}

TEST(SequenceActionJson, RefusesWrongShapes) {
  // Null is allowed where a default exists, a wrong type is not: a null delimiter reads as empty,
  // the number 1 is refused. The type and the parameters object must be there, and the target must
  // be text, null or absent.
  for (
      const char* broken : {
          R"([])",
          R"({"parameters":{}})",
          R"({"type":5,"parameters":{}})",
          R"({"type":"delay"})",
          R"({"type":"delay","parameters":[]})",
          R"({"type":"delay","targetId":3,"parameters":{}})",
          R"({"type":"delay","parameters":{},"preprocessingConfig":"join_json_keys"})",
          R"({"type":"delay","parameters":{},"preprocessingConfig":{"type":"join_json_keys","delimiter":1}})",
      }) {
    EXPECT_THROW(action(broken), ConfigFormatError) << broken;
  }
}

TEST(SequenceActionJson, StoredSequenceKeepsItsFormatThroughTheSetupDocument) {
  std::vector<Json> stored;
  for (const char* json : kStoredActions) stored.push_back(Json::parse(json));
  SetupData setup;
  // Goes through the typed actions and back, so a field that SequenceAction does not carry over
  // would be missing in the comparison below.
  setup.sequence = sequenceToJson(sequenceFromJson(stored));
  const Json document = setup.toJson(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
  // Dumping and parsing again puts the document through its text form, as saving and loading
  // would.
  const SetupData reread = SetupData::fromJson(Json::parse(document.dump()));
  EXPECT_EQ(reread.sequence, stored);
  EXPECT_EQ(sequenceFromJson(reread.sequence).size(), std::size(kStoredActions));
  // One step without parameters fails the reading of the whole sequence; it is not skipped.
  stored.push_back(Json::parse(R"({"type":"delay"})"));
  EXPECT_THROW(sequenceFromJson(stored), ConfigFormatError);
}

TEST(SequenceActionModel, EqualityComparesParametersByContent) {
  const SequenceAction a =
      action(R"({"type":"sendKeySequence","parameters":{"sequence":"x","delayMs":2}})");
  // Same content as a, with the keys swapped and 2 written as 2.0. A comparison of the dumps would
  // call them different.
  const SequenceAction b =
      action(R"({"type":"sendKeySequence","parameters":{"delayMs":2.0,"sequence":"x"}})");
  EXPECT_EQ(a, b);
  // Equal actions need equal hashes, or a QHash or QSet would treat them as two. The hash must
  // therefore ignore the key order and the spelling of 2 and 2.0 as well.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, action(R"({"type":"sendKeySequence","parameters":{"sequence":"y","delayMs":2}})"));
  // The same parameters with a target make a different action.
  EXPECT_NE(
      a,
      action(
          R"({"type":"sendKeySequence","targetId":"t","parameters":{"sequence":"x","delayMs":2}})"));
}

TEST(SequenceActionModel, GroupSeparators) {
  // The delays accepted here end in 23, such as 23, 123 and 1123; 124 and 3 do not count. The
  // value must be a JSON integer, so "123" and 123.0 are ordinary delays, and the type must be
  // delay. A missing or mistyped value answers false rather than throwing.
  const std::pair<const char*, bool> cases[] = {
      {R"({"type":"delay","parameters":{"milliseconds":123}})", true},
      {R"({"type":"delay","parameters":{"milliseconds":23}})", true},
      {R"({"type":"delay","parameters":{"milliseconds":223}})", true},
      {R"({"type":"delay","parameters":{"milliseconds":1123}})", true},
      {R"({"type":"delay","parameters":{"milliseconds":124}})", false},
      {R"({"type":"delay","parameters":{"milliseconds":"123"}})", false},
      {R"({"type":"delay","parameters":{"milliseconds":123.0}})", false},
      {R"({"type":"delay","parameters":{"milliseconds":3}})", false},
      {R"({"type":"delay","parameters":{}})", false},
      {R"({"type":"sendKey","parameters":{"milliseconds":123}})", false},
  };
  for (const auto& [json, separator] : cases) {
    EXPECT_EQ(action(json).isGroupSeparator(), separator) << json;
  }
}

TEST(SequenceActionModel, SkipCondition) {
  // The condition comes back as stored, blanks around it included; blanks matter only for deciding
  // whether it is empty. Blank text or a number means that the step has no condition.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {R"({"skipIfEmpty":"{icd}"})", QString("{icd}")},
      {R"({"skipIfEmpty":" {icd} "})", QString(" {icd} ")},
      {R"({"skipIfEmpty":"   "})", std::nullopt},
      {R"({"skipIfEmpty":""})", std::nullopt},
      {R"({"skipIfEmpty":7})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& [parameters, condition] : cases) {
    // Built by hand because the rows hold only the parameters object.
    const SequenceAction stored{.type = "clickTarget",
                                .targetId = std::nullopt,
                                .parameters = Json::parse(parameters),
                                .preprocessingConfig = std::nullopt};
    EXPECT_EQ(stored.skipCondition(), condition) << parameters;
    // Both ways of asking must agree, so a blank condition may not count as present in one of
    // them.
    EXPECT_EQ(stored.hasSkipCondition(), condition.has_value()) << parameters;
  }
}

TEST(SequenceActionDescription, DescribesEveryType) {
  // The simple paste shows its prepared text, with the stars gone and the dash made plain, while
  // the verified one shows "*a*" as stored. Absent numbers appear as their defaults: a 500 ms
  // timeout for the verified paste, a 2 ms delay for a key sequence. Some negative key codes have
  // names, such as -17 for Alt+E; -18 and the ordinary code 13 fall back to VK_ and the number.
  const std::pair<const char*, QString> cases[] = {
      {kStoredActions[0], "Ensure window focus"},
      {kStoredActions[1], "Click target: befund"},
      {R"({"type":"clickTarget","parameters":{}})", "Click target: null"},
      {R"({"type":"pasteToTargetSimple","targetId":"b","parameters":{"text":"**fett** \u2013 gut"}})",
       "Paste to target b: fett - gut"},
      {kStoredActions[3], "Paste with verify to target befund: {history} (timeout: 800ms)"},
      // Without "timeoutMs" the description shows the timeout the runner uses.
      {R"({"type":"pasteToTargetWithVerify","targetId":"b","parameters":{"text":"*a*"}})",
       "Paste with verify to target b: *a* (timeout: 500ms)"},
      {kStoredActions[4], "Paste (Shift+Insert) to icd: {icd}"},
      {kStoredActions[5], "Paste Direct to befund: x"},
      {kStoredActions[6], "Verify focused element contains: ok"},
      {kStoredActions[7], "Send key: Ctrl+V (Paste)"},
      {R"({"type":"sendKey","parameters":{"vkCode":-1}})", "Send key: Ctrl+A (Select All)"},
      {R"({"type":"sendKey","parameters":{"vkCode":-17}})", "Send key: Alt+E"},
      {R"({"type":"sendKey","parameters":{"vkCode":-18}})", "Send key: VK_-18"},
      {R"({"type":"sendKey","parameters":{"vkCode":13}})", "Send key: VK_13"},
      {kStoredActions[8], "Send key sequence: \"{TAB}\" (5ms delay)"},
      {R"({"type":"sendKeySequence","parameters":{"sequence":"ab"}})",
       "Send key sequence: \"ab\" (2ms delay)"},
      {R"({"type":"sendCtrlA","parameters":{}})", "Send Ctrl+A"},
      {kStoredActions[9], "Delay: 123ms"},
      {kStoredActions[10], "Wait for field empty: befund (timeout: 2000ms)"},
      {kStoredActions[11], "Wait for field change: befund (timeout: 2000ms)"},
      {kStoredActions[12], "Wait for target contains text: titel -> \"Akte\" (timeout: 3000ms)"},
      {kStoredActions[13], "Set clipboard: a\nb"},
      {kStoredActions[14], "Paste to focused element: {therapy}"},
      {kStoredActions[15], "Paste to focused element (Shift+Insert): {rezept}"},
      {kStoredActions[16], "Check target contains text: titel -> \"Akte\""},
      {R"({"type":"scrollDown","parameters":{}})", "Unknown action: scrollDown"},
  };
  for (const auto& [json, description] : cases) {
    EXPECT_EQ(action(json).describe(), description) << json;
  }
}

TEST(SequenceActionDescription, ShortensLongTextsToFiftyCharacters) {
  const QString fifty(50, u'x');
  const auto clipboard = [](const QString& text) {
    return SequenceAction{.type = "setClipboardText",
                          .targetId = std::nullopt,
                          .parameters = Json{{"text", text}},
                          .preprocessingConfig = std::nullopt};
  };
  EXPECT_EQ(clipboard(fifty).describe(), "Set clipboard: " + fifty);
  // The fifty-first character is cut and three dots are added, so the shown text is 53 characters
  // long; exactly fifty, as above, stay whole.
  EXPECT_EQ(clipboard(fifty + "y").describe(), "Set clipboard: " + fifty + "...");
}

TEST(SequenceActionDescription, MissingOrMistypedParameterFails) {
  // A default covers an absent value, not a wrong one: without timeoutMs the verified paste shows
  // 500 ms, but the text "500" throws, and so does a key delay of 1.5. Parameters without a
  // default, such as text or timeout, must be there.
  for (const char* json : {
           R"({"type":"pasteToTargetSimple","parameters":{}})",
           R"({"type":"pasteToTargetWithVerify","parameters":{"text":"a","timeoutMs":"500"}})",
           R"({"type":"sendKey","parameters":{"vkCode":"13"}})",
           R"({"type":"sendKeySequence","parameters":{"sequence":"a","delayMs":1.5}})",
           R"({"type":"delay","parameters":{"milliseconds":null}})",
           R"({"type":"waitForFieldEmpty","parameters":{}})",
           R"({"type":"verifySimple","parameters":{"expectedText":1}})",
       }) {
    EXPECT_THROW(action(json).describe(), ConfigFormatError) << json;
  }
  // "mode" is not described, so its type does not matter here.
  EXPECT_NO_THROW(
      action(R"({"type":"pasteToTargetDirect","parameters":{"text":"a","mode":"x"}})").describe());
}

TEST(SequenceActionTextForms, ActionsTransformationsResultsAndBuildErrors) {
  // Texts appear in JSON spelling, so the line break shows as a backslash and n and the result
  // stays on one line. The absent target reads null.
  EXPECT_EQ(
      action(kStoredActions[13]).toString(),
      "SequenceAction(type: setClipboardText, targetId: null, parameters: {\"text\":\"a\\nb\"}, "
      "preprocessingConfig: NewlineReplacementConfig(replacementText: \" / \"))");
  // Unlike the stored JSON, the text form also names the suffix when it is empty.
  EXPECT_EQ(
      valueText(PreprocessingConfig(join(";", IcdSuffixMode::addPlus, "["))),
      "JoinJsonKeysConfig(delimiter: \";\", icdSuffixMode: addPlus, prefix: \"[\", suffix: \"\")");
  EXPECT_EQ(ExecutionResult::succeeded("/tmp/log").toString(),
            "ExecutionResult.success(logFilePath: /tmp/log)");
  // A missing log path is written as null rather than left out.
  EXPECT_EQ(ExecutionResult::failure("Cancelled by user", 2, std::nullopt).toString(),
            "ExecutionResult.failure(errorMessage: Cancelled by user, failedStepIndex: 2, "
            "logFilePath: null)");
  EXPECT_TRUE(ExecutionResult::succeeded(std::nullopt).success);
  EXPECT_FALSE(ExecutionResult::failure("x", std::nullopt, std::nullopt).success);

  // The arguments are the action type, the parameter name, the text before the transformation, the
  // transformation and the reason. The message names all but the text, which is read separately
  // through untransformedContent().
  const TransformationBuildError joinError("pasteToFocused", "text", "{icd}", join(","),
                                           "JSON array cannot be empty");
  EXPECT_EQ(joinError.message(),
            "TransformationBuildError: Failed to apply join_json_keys transformation to parameter "
            "\"text\" in action \"pasteToFocused\": JSON array cannot be empty");
  const TransformationBuildError newlineError("setClipboardText", "text", "[1]",
                                              NewlineReplacementConfig{}, "x");
  EXPECT_TRUE(newlineError.message().contains("apply newline_replacement transformation"));
  EXPECT_EQ(newlineError.untransformedContent(), "[1]");
}

}  // namespace
}  // namespace tirva
