/*
 * Checks one action against the needs of its type and collects a message for each need it fails.
 * The type selects a single branch, which tests the target id first and the parameters after it,
 * so the message order is stable. The checks read the action without changing it, and
 * isActionValid relies on the list being empty exactly when no check failed. A new action type
 * needs a branch here, or it is reported as unknown.
 */
#include "app/sequence_builder/action_validity.h"

#include <QSet>

namespace tirva {

namespace {

// Tests presence and type, not content: an empty string passes.
bool hasText(const Json& parameters, const char* key) {
  return parameters.contains(key) && parameters.at(key).is_string();
}

// Strings such as "500" and fractions such as 500.0 do not count as integers.
bool hasInteger(const Json& parameters, const char* key) {
  return parameters.contains(key) && parameters.at(key).is_number_integer();
}

// The two messages of a positive whole-number parameter: missing or of another type, else not
// above zero.
void checkPositiveInteger(const Json& parameters, const char* key, const QString& type,
                          QStringList& errors) {
  // At most one message results: a missing value or "500" is reported as required, while 0 or -5
  // is reported as not greater than 0.
  const QString name = QString::fromLatin1(key);
  if (!hasInteger(parameters, key)) {
    errors << name + QStringLiteral(" parameter (integer) is required for ") + type +
                  QStringLiteral(" action");
  } else if (parameters.at(key).get<qint64>() <= 0) {
    errors << name + QStringLiteral(" must be greater than 0 for ") + type +
                  QStringLiteral(" action");
  }
}

}  // namespace

QStringList actionValidationErrors(const SequenceAction& action) {
  static const QSet<QString> kTargetPastes{
      QStringLiteral("pasteToTargetSimple"), QStringLiteral("pasteToTargetWithVerify"),
      QStringLiteral("pasteShiftInsert"), QStringLiteral("pasteToTargetDirect")};
  static const QSet<QString> kFocusedPastes{QStringLiteral("pasteToFocused"),
                                            QStringLiteral("pasteToFocusedShiftInsert")};
  static const QSet<QString> kFieldWaits{QStringLiteral("waitForFieldEmpty"),
                                         QStringLiteral("waitForFieldChange")};
  const QString& type = action.type;
  const Json& parameters = action.parameters;
  // An empty target id counts the same as none.
  const bool hasTarget = action.targetId && !action.targetId->isEmpty();
  const QString targetRequired =
      QStringLiteral("Target ID is required for ") + type + QStringLiteral(" action");
  QStringList errors;
  // These two types need neither a target nor parameters, so they pass before the branches are
  // tried.
  if (type == QLatin1String("ensureWindowFocus") || type == QLatin1String("sendCtrlA")) {
    return errors;
  }
  if (type == QLatin1String("clickTarget")) {
    if (!hasTarget) errors << targetRequired;
  } else if (kTargetPastes.contains(type) || kFocusedPastes.contains(type)) {
    // Both paste families share the text check, but pastes to the focused element go without a
    // target.
    if (kTargetPastes.contains(type) && !hasTarget) errors << targetRequired;
    if (!hasText(parameters, "text")) {
      errors << QStringLiteral("Text parameter is required for ") + type +
                    QStringLiteral(" action");
    }
  } else if (type == QLatin1String("sendKey")) {
    // Neither sign nor range is checked, because negative codes are in use for key combinations
    // such as -1 in keyName.
    if (!hasInteger(parameters, "vkCode")) {
      errors << QStringLiteral("vkCode parameter (integer) is required for sendKey action");
    }
  } else if (type == QLatin1String("sendKeySequence")) {
    // Unlike the pasted texts, a key sequence must also have content. The emptiness test sits in
    // the else branch because reading the value as a string needs the type confirmed first.
    if (!hasText(parameters, "sequence")) {
      errors << QStringLiteral(
          "sequence parameter (string) is required for sendKeySequence action");
    } else if (parameters.at("sequence").get<std::string>().empty()) {
      errors << QStringLiteral("sequence cannot be empty for sendKeySequence action");
    }
  } else if (type == QLatin1String("delay")) {
    checkPositiveInteger(parameters, "milliseconds", type, errors);
  } else if (kFieldWaits.contains(type) ||
             type == QLatin1String("waitForTargetContainsPartialText")) {
    if (!hasTarget) errors << targetRequired;
    // The three waits share the target and timeout checks; the search text concerns just the
    // partial-text wait. With nothing filled in, that wait yields three messages: target, search
    // text, timeout.
    if (!kFieldWaits.contains(type) && !hasText(parameters, "searchText")) {
      errors << QStringLiteral("searchText parameter is required for ") + type +
                    QStringLiteral(" action");
    }
    checkPositiveInteger(parameters, "timeout", type, errors);
  } else if (type == QLatin1String("setClipboardText")) {
    if (!hasText(parameters, "text")) {
      errors << QStringLiteral("text parameter is required for setClipboardText action");
    }
  } else if (type == QLatin1String("targetContainsPartialText")) {
    if (!hasTarget) errors << targetRequired;
    if (!hasText(parameters, "searchText")) {
      errors << QStringLiteral("searchText parameter is required for ") + type +
                    QStringLiteral(" action");
    }
  } else if (type == QLatin1String("verifySimple")) {
    if (!hasText(parameters, "expectedText")) {
      errors << QStringLiteral("expectedText parameter is required for verifySimple action");
    }
  } else {
    // Keeps a misspelled or unsupported type from passing as valid through an empty list.
    errors << QStringLiteral("Unknown action type: ") + type;
  }
  return errors;
}

}  // namespace tirva
