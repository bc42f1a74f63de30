/*
 * Checks how the text of an automation action is reshaped before it is pasted: line breaks
 * replaced in plain text, or the codes of a JSON list joined into one line. The first tests call
 * the transformer and the suffix and content checks directly. The later ones go through
 * applyTransformations, which runs the transformer over an action's text parameters, times it and
 * reports to an action log sink. Errors behave differently on the two levels: the transformer
 * throws, whereas applyTransformations keeps the original text and logs the failure. Neither may
 * reveal the content in its messages.
 */
#include "app/automation/content_transformer.h"
#include "app/automation/action_transformations.h"
#include "app/automation/automation_errors.h"
#include "app/automation/content_validation.h"
#include "app/platform/base/manual_clock.h"

#include "tests/automation/transformation_configs.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::join;

const NewlineReplacementConfig kSlash{.replacementText = " / "};
// The second code lacks the plus before its G, so the three suffix modes give three different
// results.
const QString kTwoCodes =
    R"([{"code":"J32.0+G","description":"Sinusitis"},{"code":"H90.0G","description":"x"}])";

QString transformed(const QString& content, const PreprocessingConfig& config) {
  return ContentTransformer().apply(content, config);
}

// Returns the message of the refusal. The fixed text at the end makes a call that did not throw
// fail the comparison, and an exception of another type escapes to the test framework.
QString failure(const QString& content, const PreprocessingConfig& config) {
  try {
    transformed(content, config);
  } catch (const AutomationArgumentError& error) {
    return error.message();
  }
  return QStringLiteral("(no error)");
}

TEST(ContentTransformer, ReplacesNewlinesOutsideJson) {
  // The pair \r\n counts as one line break and yields one separator, not two.
  EXPECT_EQ(transformed("eins\r\nzwei\ndrei", kSlash), "eins / zwei / drei");
  EXPECT_EQ(transformed("ohne Umbruch", kSlash), "ohne Umbruch");
  // JSON passes through untouched, even with a real line break between its elements: replacing it
  // would turn the list into "[1, / 2]", which no longer parses. The last entry holds an escaped
  // \n inside a JSON string.
  for (const char* unchanged : {"", "[1,\n2]", "42", "\"a\\nb\""}) {
    EXPECT_EQ(transformed(unchanged, kSlash), unchanged) << unchanged;
  }
}

TEST(ContentTransformer, JoinsCodesAndKeys) {
  // An object contributes its keys in the order they were written, J45.0 before I10, and the
  // prefix and suffix surround the whole result, not each key. Elements with a missing or null
  // code still take a place as empty text, hence the two leading bars in "||Z00|7". A placeholder
  // comes back with its surrounding spaces, since its value is not known yet.
  const struct {
    const char* name;
    QString content;
    JoinJsonKeysConfig config;
    QString expected;
  } cases[] = {
      {"add plus", kTwoCodes, join(", ", IcdSuffixMode::addPlus), "J32.0+G, H90.0+G"},
      {"strip", kTwoCodes, join(", ", IcdSuffixMode::strip), "J32.0, H90.0"},
      {"unchanged", kTwoCodes, join(", "), "J32.0+G, H90.0G"},
      {"object keys with prefix and suffix", R"({"J45.0":"Asthma","I10":"Hypertonie"})",
       join(";", IcdSuffixMode::none, "ICD: ", "."), "ICD: J45.0;I10."},
      {"elements without code, texts and numbers", R"([{"description":"x"},{"code":null},"Z00",7])",
       join("|"), "||Z00|7"},
      {"placeholder stays for the run to fill", " {icd} ", join(","), " {icd} "},
      {"indexed placeholder", "{icd[0]}", join(","), "{icd[0]}"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(transformed(testCase.content, testCase.config), testCase.expected) << testCase.name;
  }
}

TEST(ContentTransformer, RefusesWhatCannotBeTransformedWithoutQuotingIt) {
  // The syntax error names only a byte position, so text such as a diagnosis does not leak through
  // the message. Valid JSON can be refused as well: a single value has no keys to join, and an
  // empty list or object would give nothing to paste.
  const std::pair<QString, const char*> joinCases[] = {
      {"  ", "Content cannot be empty for JSON key joining"},
      {"[]", "JSON array cannot be empty"},
      {"{}", "JSON object cannot be empty"},
      {"42", "Content must be a JSON object or array, not a primitive value"},
      {"\"J45\"", "Content must be a JSON object or array, not a primitive value"},
      {"Asthma bronchiale", "Invalid JSON format: syntax error at byte 1"},
      // Field text from the backend, nested until a recursive read would overflow the stack.
      {QString(200'000, u'[') + QString(200'000, u']'),
       "Invalid JSON format: nested deeper than 64 levels"},
  };
  for (const auto& [content, message] : joinCases) {
    // Only the first 40 characters are printed on a failure, because one of the contents is
    // 400,000 characters long.
    EXPECT_EQ(failure(content, join(",")), message) << content.left(40).toStdString();
  }
  // The default configuration has an empty replacement text, which is refused as a configuration
  // error and not as a fault of the content.
  EXPECT_EQ(failure("a\nb", NewlineReplacementConfig{}),
            "Invalid transformation configuration: Replacement text cannot be empty");
}

TEST(ContentTransformer, CertaintySuffixModes) {
  // Adding a plus turns "H90.0G" into "H90.0+G" but leaves "J32.0+G" alone, so it never doubles
  // the sign in these rows. Stripping removes the letter together with its plus, if there is one.
  // Codes that end in a digit and the empty code stay as they are.
  const struct {
    const char* code;
    const char* addPlus;
    const char* strip;
  } cases[] = {
      {"J32.0+G", "J32.0+G", "J32.0"},
      {"H90.0G", "H90.0+G", "H90.0"},
      {"Z00V", "Z00+V", "Z00"},
      {"A01+A", "A01+A", "A01"},
      {"H90.0+G+L", "H90.0+G+L", "H90.0+G+L"},  // a side letter last: no certainty suffix
      {"I10", "I10", "I10"},
      {"", "", ""},
  };
  for (const auto& [code, addPlus, strip] : cases) {
    EXPECT_EQ(applyIcdSuffixMode(code, IcdSuffixMode::addPlus), addPlus) << code;
    EXPECT_EQ(applyIcdSuffixMode(code, IcdSuffixMode::strip), strip) << code;
    EXPECT_EQ(applyIcdSuffixMode(code, IcdSuffixMode::none), code) << code;
  }
}

TEST(ContentValidation, SharedChecksOfThePanelAndTheSave) {
  // Spaces are accepted around and inside the braces. The name may begin with an underscore but
  // not with a digit, an index must be numeric, and the text must be one placeholder and nothing
  // else.
  EXPECT_TRUE(isPlaceholderContent(" { icd } "));
  EXPECT_TRUE(isPlaceholderContent("{_x1[12]}"));
  for (const char* other : {"{}", "{1icd}", "{icd[a]}", "{icd}{x}", "icd", "{icd[0]"}) {
    EXPECT_FALSE(isPlaceholderContent(other)) << other;
  }
  // Single values count as JSON here, although validateJsonContent below refuses them for joining.
  EXPECT_TRUE(isJsonContent(" 42 "));
  EXPECT_TRUE(isJsonContent("\"text\""));
  EXPECT_FALSE(isJsonContent("  "));
  EXPECT_FALSE(isJsonContent("Befund"));

  const std::pair<const char*, JsonValidationResult> cases[] = {
      {"{icd}", JsonValidationResult::valid()},
      {R"({"a":1})", JsonValidationResult::valid()},
      {"[1]", JsonValidationResult::valid()},
      {" ", JsonValidationResult::invalid("Content cannot be empty for JSON key joining")},
      {"{}", JsonValidationResult::invalid("JSON object cannot be empty")},
      {"[]", JsonValidationResult::invalid("JSON array cannot be empty")},
      {"true", JsonValidationResult::invalid(
                   "Content must be a JSON object, array, or a placeholder (e.g., {icd})")},
      {"Befund",
       JsonValidationResult::invalid("Content must be valid JSON or a placeholder (e.g., {icd})")},
  };
  for (const auto& [content, result] : cases) {
    EXPECT_EQ(validateJsonContent(content), result) << content;
  }

  // No value means that the pair fits together; otherwise the result is the message to show. An
  // unknown transformation type is an error and is not taken as compatible.
  EXPECT_EQ(validateContentCompatibility("{icd}", "join_json_keys"), std::nullopt);
  EXPECT_EQ(validateContentCompatibility("[]", "join_json_keys"), "JSON array cannot be empty");
  EXPECT_EQ(validateContentCompatibility("[1,2]", "newline_replacement"),
            "Newline replacement cannot be applied to JSON content");
  EXPECT_EQ(validateContentCompatibility("a\nb", "newline_replacement"), std::nullopt);
  EXPECT_EQ(validateContentCompatibility("a", "uppercase"),
            "Unknown transformation type: uppercase");
}

struct LoggedAction {
  QString text;
  int result;
  qint64 durationMs;
  // Lets the tests compare a whole log entry, including result and duration, in one expectation.
  bool operator==(const LoggedAction&) const = default;
};

class RecordingActionLog : public ActionLogSink {
public:
  void logAction(const QString& text, int result, qint64 durationMs) override {
    lines.append({text, result, durationMs});
  }
  QList<LoggedAction> lines;
};

// Each reading of the monotonic clock is `step` later than the one before.
class SteppingClock final : public Clock {
public:
  explicit SteppingClock(qint64 step) : step_(step) {}
  QDateTime now() const override { return base_.now(); }
  // Advances on being read, so two consecutive readings differ by exactly one step and a test can
  // choose the measured duration without waiting.
  qint64 elapsedMs() const override { return reading_ += step_; }
  std::unique_ptr<ClockTimer> createTimer() override { return base_.createTimer(); }

private:
  ManualClock base_;
  qint64 step_;
  // Mutable because elapsedMs() is const in the interface, yet each reading has to move the time
  // on.
  mutable qint64 reading_ = 0;
};

SequenceAction pasteAction(Json parameters, std::optional<PreprocessingConfig> config) {
  return {.type = "pasteToFocused",
          .targetId = std::nullopt,
          .parameters = std::move(parameters),
          .preprocessingConfig = std::move(config)};
}

TEST(ActionTransformations, TransformsEveryTextParameter) {
  RecordingActionLog log;
  // skipIfEmpty is text and is transformed like the others, while the number in timeoutMs keeps
  // its value and type.
  const SequenceAction action =
      pasteAction(Json{{"text", "a\nb"}, {"skipIfEmpty", "x\ny"}, {"timeoutMs", 5}}, kSlash);
  // A step of 1 measures 1 ms, which is not above the 1 ms threshold, so the log stays empty.
  const SequenceAction result = applyTransformations(action, 3, log, SteppingClock(1));
  EXPECT_EQ(result.parameters,
            (Json{{"text", "a / b"}, {"skipIfEmpty", "x / y"}, {"timeoutMs", 5}}));
  EXPECT_EQ(result.preprocessingConfig, action.preprocessingConfig);
  EXPECT_TRUE(log.lines.isEmpty());

  // Without a configuration the action comes back equal to the one passed in, line break included.
  const SequenceAction plain = pasteAction(Json{{"text", "a\nb"}}, std::nullopt);
  EXPECT_EQ(applyTransformations(plain, 0, log, SteppingClock(1)), plain);
}

TEST(ActionTransformations, SlowParameterIsLogged) {
  RecordingActionLog log;
  // A step of 2 measures 2 ms and crosses the threshold. The index 2 passed here is the one shown
  // in "Action[2]".
  applyTransformations(pasteAction(Json{{"text", kTwoCodes.toStdString()}}, join(", ")), 2, log,
                       SteppingClock(2));
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_EQ(log.lines[0], (LoggedAction{"TRANSFORMATION_PERFORMANCE_WARNING: Action[2] "
                                        "pasteToFocused.text - Type: join_json_keys took 2ms "
                                        "(>1ms threshold)",
                                        0, 2}));
}

TEST(ActionTransformations, FailedParameterKeepsItsTextAndLogsWithoutIt) {
  RecordingActionLog log;
  // The empty replacement text makes both parameters fail, even "frei", which has no line break to
  // replace. The step of 0 keeps the durations at 0.
  const SequenceAction action = pasteAction(Json{{"text", "Asthma\nbronchiale"}, {"note", "frei"}},
                                            NewlineReplacementConfig{});
  const SequenceAction result = applyTransformations(action, 4, log, SteppingClock(0));
  EXPECT_EQ(result.parameters, action.parameters);
  ASSERT_EQ(log.lines.size(), 8);  // four lines per failed parameter
  // The content appears only as its length, 6 + 1 + 10 = 17 with the line break counted. The
  // entries for "text" come before those for "note", in the order the parameters were written.
  EXPECT_EQ(log.lines[0],
            (LoggedAction{"TRANSFORMATION_ERROR: Action[4] pasteToFocused.text - Type: "
                          "newline_replacement, Params: "
                          R"({"type":"newline_replacement","replacementText":""})"
                          ", Content: [redacted, 17 characters], Error: Invalid transformation "
                          "configuration: Replacement text cannot be empty",
                          -1, 0}));
  EXPECT_TRUE(log.lines[1].text.startsWith("TRANSFORMATION_ERROR_STACK: "));
  EXPECT_TRUE(log.lines[1].text.contains("ContentTransformer"));  // where it was raised
  EXPECT_EQ(log.lines[1].result, -1);
  // The result changes from -1 to 0 here: the error lines report a failure, while the fallback and
  // recovery lines report that the run goes on.
  EXPECT_EQ(log.lines[2],
            (LoggedAction{"TRANSFORMATION_FALLBACK: Using original content for pasteToFocused.text",
                          0, 0}));
  EXPECT_EQ(log.lines[3],
            (LoggedAction{"TRANSFORMATION_RECOVERY: Successfully recovered from transformation "
                          "error for Action[4] pasteToFocused.text using original content",
                          0, 0}));
  EXPECT_TRUE(log.lines[4].text.startsWith("TRANSFORMATION_ERROR: Action[4] pasteToFocused.note"));
  // Looks at the stack lines too, since they could also carry the text of the error.
  for (const LoggedAction& line : log.lines) {
    EXPECT_FALSE(line.text.contains("Asthma") || line.text.contains("frei"))
        << line.text.toStdString();
  }
}

}  // namespace
}  // namespace tirva
