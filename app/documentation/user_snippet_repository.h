#pragma once

#include "app/documentation/user_snippet.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The two switches in the user's row of "users" that let the normal-findings templates and the
// quick templates act as text blocks.
struct TextBlockSwitches {
  bool useNormalFindings = true;
  bool useQuickTemplates = true;

  bool operator==(const TextBlockSwitches&) const = default;
};

enum class TextBlockSwitch { normalFindings, quickTemplates };

// The signed-in user's text blocks ("user_snippets", whose policies keep every user to their
// own rows) and the two switches. Writes that must change one row fail with DatabaseError
// "PGRST116" when none changed; writes without a signed-in user fail with "No user logged in".
class UserSnippetRepository {
public:
  explicit UserSnippetRepository(HostedClient& client);

  // Both true when the row or a value is missing, or nobody is signed in.
  QCoro::Task<TextBlockSwitches> loadSwitches();
  QCoro::Task<> saveSwitch(TextBlockSwitch which, bool value);

  // Every block the user may see, by name descending (nulls last).
  QCoro::Task<UserSnippetList> fetchAll();
  // A new block without synonyms; answers its id.
  QCoro::Task<qint64> insert(QString name, QString body, bool enabled);
  QCoro::Task<> update(qint64 id, QString name, QStringList synonyms, QString body, bool enabled);
  QCoro::Task<> setEnabled(qint64 id, bool enabled);
  QCoro::Task<> remove(qint64 id);

private:
  QCoro::Task<> updateOne(qint64 id, Json values);
  QString nowText() const;

  HostedClient& client_;
};

}  // namespace tirva
