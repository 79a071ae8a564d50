/*
 * Tests RecordTableModel, a Qt item model laid over a RecordTable that reads its rows and columns
 * from the table and sends every edit back through it. A fixture builds a three-row name-list
 * table whose Address column is read-only. The tests cover column headers and display labels,
 * edits that pass through the table's Post and its hooks, refused posts routed to an error
 * handler, the Qt signals the model emits as the table changes underneath it, check-box and
 * picture columns, and a model that outlives its table.
 */
#include <gtest/gtest.h>

#include "device/RecordTable.h"
#include "device/RecordTableModel.h"

namespace {

// Thrown from a beforePost hook to stand for a refused row; its message is what the error handler
// is expected to show.
struct Refused : std::runtime_error {
    Refused() : std::runtime_error("too long") {}
};

class RecordTableModelTest : public ::testing::Test {
protected:
    // The order of the field list fixes the column numbers 0 to 5 used by every test. Each row
    // goes through Insert, setters and Post, and First at the end leaves record 1 current.
    void SetUp() override {
        FieldDef address = TextField(QStringLiteral("Address"), 2);
        address.readOnly = true;
        m_table.SetFields(
            {address, TextField(QStringLiteral("RoomNo"), 10),
             TextField(QStringLiteral("Name"), 20), TextField(QStringLiteral("FDDip"), 10),
             IntegerField(QStringLiteral("BtnIndex")), BooleanField(QStringLiteral("Selected"))});
        m_table.CreateDataSet();
        for (int n = 1; n <= 3; ++n) {
            m_table.Insert();
            // Rows hold Address "01", "02" and "03"; FDDip holds 1, 2 and 3, so the picture test
            // reads "3" from the third row.
            m_table.SetFieldAsString(QStringLiteral("Address"), QStringLiteral("0%1").arg(n));
            m_table.SetFieldAsString(QStringLiteral("FDDip"), QString::number(n));
            m_table.SetFieldAsInteger(QStringLiteral("BtnIndex"), -1);
            m_table.Post();
        }
        m_table.First();
    }

    // One fixture object per test, so the rows and hooks set in one test never reach another.
    RecordTable m_table{QStringLiteral("Query_NameList")};
};

}  // namespace

// Changing a display label makes the model emit headerDataChanged exactly once and return the new
// label. MaxLengthRole reports the text width given in TextField, 10 for RoomNo.
TEST_F(RecordTableModelTest, ShowsRowsColumnsAndDisplayLabels) {
    RecordTableModel model(m_table);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("RoomNo"));
    int headerSignals = 0;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&] { ++headerSignals; });
    m_table.SetDisplayLabel(QStringLiteral("RoomNo"), QStringLiteral("Room No."));
    EXPECT_EQ(headerSignals, 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Room No."));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("02"));
    EXPECT_EQ(model.data(model.index(1, 4)).toString(), QStringLiteral("-1"));
    EXPECT_EQ(model.data(model.index(1, 1, {}), RecordTableModel::MaxLengthRole).toInt(), 10);

    // The visible list sets both which fields show and their order, so Name becomes column 0 and
    // Address column 1. ColumnOfField matches "name" to Name regardless of case, and a hidden
    // field gives -1.
    model.SetVisibleFields({QStringLiteral("Name"), QStringLiteral("Address")});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.FieldOfColumn(1), QStringLiteral("Address"));
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("name")), 0);
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("BtnIndex")), -1);
}

// An edit to row 2 makes table record 3 current and posts it at once, firing afterPost a single
// time.
TEST_F(RecordTableModelTest, EditsGoThroughTheTableAndHonourReadOnlyColumns) {
    RecordTableModel model(m_table);
    int posts = 0;
    m_table.afterPost = [&posts](RecordTable&) { ++posts; };
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("99")));
    EXPECT_TRUE(model.flags(model.index(2, 1)) & Qt::ItemIsEditable);

    // Eleven characters into a ten-wide column are accepted but cut to the column width:
    // "12345678901" is stored as "1234567890".
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("12345678901")));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(m_table.RecNo(), 3);
    EXPECT_EQ(m_table.FieldAsString(QStringLiteral("RoomNo")), QStringLiteral("1234567890"));

    // Text that does not parse as an integer makes setData return false rather than throw.
    EXPECT_FALSE(model.setData(model.index(2, 4), QStringLiteral("abc")));  // not a number
}

// The handler receives the exception as an exception_ptr and rethrows it to read the message.
// setData then returns false, and the table keeps the row in Edit.
TEST_F(RecordTableModelTest, RefusedPostsReachTheErrorHandlerAndKeepTheRowPending) {
    RecordTableModel model(m_table);
    QString shown;
    model.SetEditErrorHandler([&shown](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown = QString::fromUtf8(e.what());
        }
    });
    // The hook refuses a row whose RoomNo and Name lengths together pass 18. The first edit gives
    // 8 + 0, which is allowed; "ABCDEFGHIJK" gives 8 + 11 = 19, which is refused; "ABCDEFGHIJ"
    // gives 8 + 10 = 18, which posts.
    m_table.beforePost = [](RecordTable& ds) {
        if (ds.FieldAsString(QStringLiteral("RoomNo")).size() +
                ds.FieldAsString(QStringLiteral("Name")).size() >
            18)
            throw Refused();
    };
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("12345678")));
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("ABCDEFGHIJK")));
    EXPECT_EQ(shown, QStringLiteral("too long"));
    EXPECT_EQ(m_table.State(), DatasetState::Edit);
    // The view shows what was typed; the row cannot be left until it is fixed.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("ABCDEFGHIJK"));
    // While the refused row is pending the model will not move, so a bad row cannot be left
    // behind. Once it posts, MoveToRow(1) reaches RecNo 2, since model rows count from 0 and RecNo
    // from 1.
    EXPECT_FALSE(model.MoveToRow(1));
    EXPECT_TRUE(model.setData(model.index(0, 2), QStringLiteral("ABCDEFGHIJ")));
    EXPECT_EQ(m_table.State(), DatasetState::Browse);
    EXPECT_TRUE(model.MoveToRow(1));
    EXPECT_EQ(m_table.RecNo(), 2);
}

// Each signal is logged as a word with its row, so one list records both the order and the rows of
// the notifications.
TEST_F(RecordTableModelTest, TableChangesKeepTheViewInStep) {
    RecordTableModel model(m_table);
    QStringList seen;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) {
                         seen << QStringLiteral("inserted%1").arg(first);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int) {
                         seen << QStringLiteral("removed%1").arg(first);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex&) {
                         seen << QStringLiteral("changed%1").arg(a.row());
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset,
                     [&] { seen << QStringLiteral("reset"); });
    QObject::connect(&model, &RecordTableModel::currentRowChanged,
                     [&](int row) { seen << QStringLiteral("current%1").arg(row); });

    // Insert shows the unposted row at once as row 3 and makes it current; Post then reports row 3
    // as changed twice.
    m_table.Insert();
    EXPECT_EQ(model.rowCount(), 4);  // the pending row is shown
    m_table.SetFieldAsString(QStringLiteral("Name"), QStringLiteral("N"));
    m_table.Post();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("inserted3"), QStringLiteral("current3"),
                                 QStringLiteral("changed3"), QStringLiteral("changed3")}));
    seen.clear();
    // Deleting the last row removes row 3 and moves the current row back to row 2. Insert followed
    // by Cancel adds and then takes away the same row.
    m_table.Delete();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("removed3"), QStringLiteral("current2")}));
    EXPECT_EQ(model.rowCount(), 3);
    seen.clear();
    m_table.Insert();
    m_table.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("inserted3"), QStringLiteral("current3"),
                                 QStringLiteral("removed3"), QStringLiteral("current2")}));
    seen.clear();
    // While controls are disabled the model reports no rows and stays silent through the edit.
    // EnableControls then sends a single modelReset, followed by current0 because First moved to
    // the first record.
    m_table.DisableControls();
    EXPECT_EQ(model.rowCount(), 0);
    m_table.First();
    m_table.Edit();
    m_table.SetFieldAsString(QStringLiteral("Name"), QStringLiteral("bulk"));
    m_table.Post();
    m_table.EnableControls();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("reset"), QStringLiteral("current0")}));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("bulk"));
}

// Column 5 comes from a BooleanField and shows as a check box without any setting. Checking model
// row 1 writes to table record 2.
TEST_F(RecordTableModelTest, CheckBoxAndPictureColumns) {
    RecordTableModel model(m_table);
    const QModelIndex selected = model.index(1, 5);
    EXPECT_EQ(model.Presentation(5), ColumnPresentation::CheckBox);
    EXPECT_TRUE(model.flags(selected) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.data(selected, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.setData(selected, Qt::Checked, Qt::CheckStateRole));
    m_table.SetRecNo(2);
    EXPECT_TRUE(m_table.FieldAsBoolean(QStringLiteral("Selected")));

    // A picture column returns nothing for DisplayRole. Its stored value is still available
    // through RawValueRole, and PresentationRole tells a delegate how to draw it.
    model.SetColumnPresentation(QStringLiteral("FDDip"), ColumnPresentation::Picture);
    const QModelIndex dip = model.index(2, 3);
    EXPECT_EQ(model.data(dip, RecordTableModel::PresentationRole).toInt(),
              int(ColumnPresentation::Picture));
    EXPECT_FALSE(model.data(dip, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(dip, RecordTableModel::RawValueRole).toString(), QStringLiteral("3"));
    EXPECT_EQ(model.ColumnKind(4), FieldKind::Integer);
    EXPECT_EQ(model.data(model.index(0, 4), RecordTableModel::FieldKindRole).toInt(),
              int(FieldKind::Integer));
}

// The table is destroyed while the model still refers to it, and afterwards the model reports zero
// rows and zero columns.
TEST(RecordTableModel, OutlivingItsTableIsHarmless) {
    auto table = std::make_unique<RecordTable>();
    table->SetFields({TextField(QStringLiteral("A"), 2)});
    table->CreateDataSet();
    RecordTableModel model(*table);
    table.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}
