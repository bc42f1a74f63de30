#pragma once

#include "app/codes/transcript_text.h"

#include <QAbstractListModel>
#include <QList>

namespace tirva {

// The shown transcript as rows of rich text for a column of text items, each row starting on a
// line of its own: one row per paragraph, and the end of a long paragraph cut off into a row of
// its own where the view found one of its lines to start (`cutAt`). A new text keeps every row
// whose text stayed and changes, adds or removes only the rest, so a growing transcript lays out
// again only its last lines instead of the whole text.
class TranscriptSegments : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role { richTextRole = Qt::UserRole + 1, paragraphEndRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The spans to show; a "\n" in them ends a paragraph.
  void show(const QList<TranscriptSpan>& spans);
  // The view laid out the last row of a paragraph with a line starting `position` characters
  // into it: the row ends there and the rest becomes the paragraph's last row.
  Q_INVOKABLE void cutAt(int row, int position);
  // The view lays its lines out anew (its width changed): one row per paragraph again.
  Q_INVOKABLE void joinRows();

  // The plain text of a row, and whether it ends its paragraph.
  QString rowText(int row) const;
  bool endsParagraph(int row) const;

  using Paragraph = QList<TranscriptSpan>;

private:
  struct Row {
    int paragraph = 0;
    qsizetype from = 0;
    qsizetype to = 0;
    bool paragraphEnd = true;
    QString richText;

    bool showsSameAs(const Row& other) const {
      return paragraphEnd == other.paragraphEnd && richText == other.richText;
    }
  };

  Row makeRow(int paragraph, qsizetype from, qsizetype to) const;
  void replaceRows(QList<Row> rows);

  QList<Paragraph> paragraphs_;
  QList<Row> rows_;
};

}  // namespace tirva
