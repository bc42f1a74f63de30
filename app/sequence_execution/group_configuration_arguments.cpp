/*
 * Packs the sequence and both callbacks into a variant map and reads them back, so the two
 * directions must agree on the three keys and on the stored types.
 */
#include "app/sequence_execution/group_configuration_arguments.h"

#include "app/config/config_format_error.h"
#include "app/platform/base/json.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace tirva {
namespace {

const QString kSequence = QStringLiteral("sequence");
const QString kCallback = QStringLiteral("onConfigurationComplete");
const QString kReturn = QStringLiteral("onReturn");

}  // namespace

QVariantMap groupConfigurationArguments(QList<SequenceAction> sequence,
                                        GroupConfigurationCallback onComplete,
                                        GroupConfigurationCallback onReturn) {
  return {{kSequence, QVariant::fromValue(std::move(sequence))},
          {kCallback, QVariant::fromValue(std::move(onComplete))},
          {kReturn, QVariant::fromValue(std::move(onReturn))}};
}

GroupConfigurationInputs groupConfigurationInputs(const QVariant& arguments) {
  const QVariantMap map = arguments.toMap();
  GroupConfigurationInputs inputs;
  const QVariant sequence = map.value(kSequence);
  // The list is taken whole only when its type is exactly this one; a generic variant list goes to
  // the branch below and is read action by action.
  if (sequence.canConvert<QList<SequenceAction>>() &&
      sequence.metaType() == QMetaType::fromType<QList<SequenceAction>>()) {
    inputs.sequence = sequence.value<QList<SequenceAction>>();
  } else {
    // A missing "sequence" gives an empty list here, so the inputs hold no actions and nothing is
    // thrown.
    for (const QVariant& action : sequence.toList()) {
      const QByteArray bytes = QJsonDocument::fromVariant(action).toJson(QJsonDocument::Compact);
      const std::optional<Json> json = parseJson(bytes);
      if (!json) throw ConfigFormatError(QStringLiteral("An action of the sequence is not JSON"));
      inputs.sequence.append(SequenceAction::fromJson(*json));
    }
  }
  // A missing entry gives an empty std::function, which has to be tested before it is called.
  inputs.onConfigurationComplete = map.value(kCallback).value<GroupConfigurationCallback>();
  inputs.onReturn = map.value(kReturn).value<GroupConfigurationCallback>();
  return inputs;
}

}  // namespace tirva
