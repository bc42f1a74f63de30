/*
 * Checks how PatientListModel brings names that arrive one by one to the rows set before. setRows
 * lays out rows in the pending state, setName then finds its rows by patient id, and dataChanged
 * reports the touched rows.
 */
#include "app/patients/patient_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using NameState = PatientListModel::NameState;

PatientListModel::Row listRow(std::optional<QString> id) {
  PatientListModel::Row row;
  row.patientId = std::move(id);
  row.ciphertext = QStringLiteral("c:i:p");
  return row;
}

// Flattens the rows into one comparable list: "…" for pending, the name itself, or "!" and the
// failure key, so a failure cannot pass for a name.
QStringList names(const PatientListModel& model) {
  QStringList shown;
  for (int i = 0; i < model.count(); ++i) {
    const PatientListModel::Row* row = model.row(i);
    shown.append(row->nameState == NameState::pending ? QStringLiteral("…")
                 : row->nameState == NameState::named ? row->name
                                                      : u'!' + row->failureKey);
  }
  return shown;
}

TEST(PatientListModelTest, ANameReachesEveryRowOfItsIdAndOnlyThose) {
  PatientListModel model;
  model.setRows({listRow("7"), listRow(std::nullopt), listRow("9"), listRow("7")});
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  struct Step {
    QString id;
    NameState state;
    QString text;
    QStringList shown;
  };
  const QList<Step> steps = {
      {"7", NameState::named, "Meier, Anna", {"Meier, Anna", "…", "…", "Meier, Anna"}},
      {"9", NameState::failed, "ui.errorDecrypting",
       {"Meier, Anna", "…", "!ui.errorDecrypting", "Meier, Anna"}},
      {"8", NameState::named, "Nobody", {"Meier, Anna", "…", "!ui.errorDecrypting", "Meier, Anna"}},
  };
  for (const Step& step : steps) {
    model.setName(step.id, step.state, step.text);
    EXPECT_EQ(names(model), step.shown) << step.id.toStdString();
  }
  // Stops on a wrong count, as changed[2] below needs three signals.
  ASSERT_EQ(changed.size(), 3);  // rows 0 and 3 for "7", row 2 for "9", none for "8"
  EXPECT_EQ(changed[2].at(0).value<QModelIndex>().row(), 2);
}

TEST(PatientListModelTest, NewRowsAreNamedByTheirOwnPlaces) {
  PatientListModel model;
  model.setRows({listRow("1"), listRow("2")});
  // Id 1 moves from row 0 to row 2. Places remembered from the first list would put Keller, Anna
  // into row 0.
  model.setRows({listRow("2"), listRow("3"), listRow("1")});
  model.setName("1", NameState::named, "Keller, Anna");
  model.setName("2", NameState::named, "Schmidt, Eva");
  EXPECT_EQ(names(model), QStringList({"Schmidt, Eva", "…", "Keller, Anna"}));
}

}  // namespace
}  // namespace tirva
