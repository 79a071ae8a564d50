/*
 * Tests RecordTable, an in-memory dataset with typed columns, a current row, and Browse, Insert
 * and Edit states. Rows change through Insert or Edit, field setters, and then Post or Cancel.
 * Optional hooks can watch or refuse each step by throwing, and observers receive row
 * notifications that DisableControls can hold back. Small helpers declare a card table with a
 * required CardNo column and add posted rows. The tests fix the open and close rules, navigation,
 * required columns, conversion by column kind, the search methods, hook order, refusals, dropped
 * pending rows, derived columns and suspended updates.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTime>

#include "device/RecordTable.h"

namespace {

// Thrown from hooks to stand for a refusal; tests check that it passes through unchanged and
// leaves the table as it was.
struct Refused : std::runtime_error {
    Refused() : std::runtime_error("refused") {}
};

// The true argument makes CardNo required. CreateDataSet opens the table, and after that fields
// can no longer be added.
void DeclareCards(RecordTable& t) {
    t.SetFields({TextField(QStringLiteral("UserCode"), 10),
                 TextField(QStringLiteral("CardNo"), 20, true),
                 BooleanField(QStringLiteral("Selected"))});
    t.CreateDataSet();
}

// Post runs the beforePost hook, so a refusing hook throws out of this helper and leaves the row
// pending.
void AddCard(RecordTable& t, const QString& user, const QString& card) {
    t.Insert();
    t.SetFieldAsString(QStringLiteral("UserCode"), user);
    t.SetFieldAsString(QStringLiteral("CardNo"), card);
    t.Post();
}

// Eof turns true only after Next steps past the last row, so the loop reads every row; the current
// row is restored afterwards so callers keep their place.
QStringList Column(RecordTable& t, const QString& field) {
    QStringList values;
    const int keep = t.RecNo();
    for (t.First(); !t.Eof(); t.Next())
        values << t.FieldAsString(field);
    t.SetRecNo(keep);
    return values;
}

}  // namespace

// Navigating a table that is not open throws DatasetError. A second CreateDataSet or an AddField
// on an open table also throws. Close followed by CreateDataSet keeps the field list but drops the
// rows.
TEST(RecordTable, OpenCloseAndDeclarationRules) {
    RecordTable t(QStringLiteral("Query_Access"));
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(t.First(), DatasetError);
    DeclareCards(t);
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_THROW(t.CreateDataSet(), DatasetError);
    EXPECT_THROW(t.AddField(IntegerField(QStringLiteral("X"))), DatasetError);
    AddCard(t, QStringLiteral("1"), QStringLiteral("12345678"));
    t.Close();
    t.CreateDataSet();  // the way pages empty a table
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_THROW(t.FieldAsString(QStringLiteral("NoSuchField")), DatasetError);
    // Field names are looked up without regard to case and come back in their declared spelling.
    EXPECT_EQ(t.Field(QStringLiteral("cardno")).name, QStringLiteral("CardNo"));
}

// Insert always appends: the n-th insert becomes RecNo n, which is why the addresses read back in
// ascending order.
TEST(RecordTable, InsertedRowsKeepInsertionOrderAndNavigationWorks) {
    RecordTable t;
    t.SetFields(
        {TextField(QStringLiteral("Address"), 2), IntegerField(QStringLiteral("BtnIndex"))});
    t.CreateDataSet();
    for (int n = 1; n <= 32; ++n) {
        t.Insert();
        EXPECT_EQ(t.State(), DatasetState::Insert);
        EXPECT_EQ(t.RecNo(), n);
        t.SetFieldAsString(QStringLiteral("Address"),
                           QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        t.SetFieldAsInteger(QStringLiteral("BtnIndex"), -1);
        t.Post();
    }
    EXPECT_EQ(t.RecordCount(), 32);
    const QStringList addresses = Column(t, QStringLiteral("Address"));
    ASSERT_EQ(addresses.size(), 32);
    EXPECT_EQ(addresses.front(), QStringLiteral("01"));
    EXPECT_EQ(addresses.back(), QStringLiteral("32"));
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));

    // Unlike Next, Last sets Eof directly while staying on row 32. Prior from the first row keeps
    // Bof set and RecNo at 1.
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 32);
    t.Prior();
    EXPECT_EQ(t.RecNo(), 31);
    t.First();
    EXPECT_TRUE(t.Bof());
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    t.SetRecNo(17);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Address")), QStringLiteral("17"));
    // A number outside 1 to RecordCount is ignored. Delete then makes the following row current,
    // so 17 is replaced by "18".
    t.SetRecNo(99);  // outside: stays
    EXPECT_EQ(t.RecNo(), 17);
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 31);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Address")), QStringLiteral("18"));
}

// A missing required value makes Post throw a DatasetError that names the column. The row stays in
// Insert with what was typed, and only Cancel discards it.
TEST(RecordTable, RequiredColumnsRefuseEmptyValuesAndKeepTheRowPending) {
    RecordTable t;
    DeclareCards(t);
    t.Insert();
    t.SetFieldAsString(QStringLiteral("UserCode"), QStringLiteral("5"));
    try {
        t.Post();
        FAIL() << "posted";
    } catch (const DatasetError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CardNo")));
    }
    EXPECT_EQ(t.State(), DatasetState::Insert);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("UserCode")), QStringLiteral("5"));
    t.Cancel();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.State(), DatasetState::Browse);
    // Other columns take empty values.
    AddCard(t, QString(), QStringLiteral("1"));
    EXPECT_EQ(t.RecordCount(), 1);
}

// Setting a field in Browse on an empty table throws. Text is cut to the column width ("abcdef" to
// "abcd"), and width 0 falls back to 20. Integer text is trimmed, so " -12 " reads -12. Booleans
// read "True", and times read as hh:mm:ss.
TEST(RecordTable, ValuesAreConvertedByColumnKind) {
    RecordTable t;
    t.SetFields({TextField(QStringLiteral("Short"), 4), TextField(QStringLiteral("Default"), 0),
                 IntegerField(QStringLiteral("Int")), FloatField(QStringLiteral("Volt")),
                 BooleanField(QStringLiteral("Flag")), TimeField(QStringLiteral("At")),
                 BytesField(QStringLiteral("Pic"))});
    t.CreateDataSet();
    EXPECT_THROW(t.SetFieldAsString(QStringLiteral("Short"), QStringLiteral("x")), DatasetError);
    t.Insert();
    t.SetFieldAsString(QStringLiteral("Short"), QStringLiteral("abcdef"));
    t.SetFieldAsString(QStringLiteral("Default"), QString(30, QLatin1Char('z')));
    t.SetFieldAsString(QStringLiteral("Int"), QStringLiteral(" -12 "));
    t.SetFieldAsString(QStringLiteral("Volt"), QStringLiteral("12.5"));
    t.SetFieldAsBoolean(QStringLiteral("Flag"), true);
    t.SetFieldValue(QStringLiteral("At"), QTime(13, 5, 7));
    t.SetFieldValue(QStringLiteral("Pic"), QByteArray("\x89PNG", 4));
    t.Post();
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Short")), QStringLiteral("abcd"));
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Default")).size(), 20);
    EXPECT_EQ(t.FieldAsInteger(QStringLiteral("Int")), -12);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Int")), QStringLiteral("-12"));
    EXPECT_DOUBLE_EQ(t.FieldAsFloat(QStringLiteral("Volt")), 12.5);
    EXPECT_TRUE(t.FieldAsBoolean(QStringLiteral("Flag")));
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Flag")), QStringLiteral("True"));
    EXPECT_EQ(t.FieldAsString(QStringLiteral("At")), QStringLiteral("13:05:07"));
    EXPECT_EQ(t.FieldValue(QStringLiteral("Pic")).toByteArray(), QByteArray("\x89PNG", 4));

    t.Edit();
    // Malformed integer text throws. Empty text makes the field null, which then reads as 0 or as
    // an empty string.
    EXPECT_THROW(t.SetFieldAsString(QStringLiteral("Int"), QStringLiteral("12a")), DatasetError);
    t.SetFieldAsString(QStringLiteral("Int"), QString());  // empty
    EXPECT_TRUE(t.FieldIsNull(QStringLiteral("Int")));
    EXPECT_EQ(t.FieldAsInteger(QStringLiteral("Int")), 0);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Int")), QString());
    // An integer written to a text column becomes its decimal text, cut to width: 123456 gives
    // "1234". Cancel restores the posted -12.
    t.SetFieldAsInteger(QStringLiteral("Short"), 123456);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Short")), QStringLiteral("1234"));
    t.Cancel();
    EXPECT_EQ(t.FieldAsInteger(QStringLiteral("Int")), -12);
}

// Locate searches from the top and moves to the first match: UserCode "2" lands on record 2, not
// 3. A miss leaves the current row where it was.
TEST(RecordTable, LocateMovesToTheFirstMatchOrStays) {
    RecordTable t;
    DeclareCards(t);
    AddCard(t, QStringLiteral("1"), QStringLiteral("11111111"));
    AddCard(t, QStringLiteral("2"), QStringLiteral("22222222"));
    AddCard(t, QStringLiteral("2"), QStringLiteral("33333333"));
    t.First();
    EXPECT_TRUE(t.Locate(QStringLiteral("UserCode"), QStringLiteral("2")));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.Locate(QStringLiteral("UserCode"), QStringLiteral("9")));
    EXPECT_EQ(t.RecNo(), 2);
}

// UnderFindRecord looks for a posted row holding the value without moving the current row, so
// RecNo stays 1 after a match found in record 2. It returns false on an empty table.
TEST(RecordTable, UnderFindRecordRules) {
    RecordTable t;
    DeclareCards(t);
    EXPECT_FALSE(t.UnderFindRecord(QStringLiteral("CardNo"), QStringLiteral("12345678"), {}, {}));

    AddCard(t, QStringLiteral("1"), QStringLiteral("12345678"));
    AddCard(t, QStringLiteral("2"), QStringLiteral("87654321"));
    t.First();
    EXPECT_TRUE(t.UnderFindRecord(QStringLiteral("CardNo"), QStringLiteral("87654321"), {}, {}));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_FALSE(t.UnderFindRecord(QStringLiteral("CardNo"), QStringLiteral("11111111"), {}, {}));

    // With a key: only the first matching row counts.
    AddCard(t, QStringLiteral("3"), QStringLiteral("12345678"));
    // With a key, the result depends on the first row holding the value. Card 12345678 first
    // appears with UserCode "1", so key "1" gives false and key "3" gives true. UnderFindRecord2
    // does the same with an integer key.
    const QString card = QStringLiteral("CardNo"), user = QStringLiteral("UserCode");
    EXPECT_FALSE(t.UnderFindRecord(card, QStringLiteral("12345678"), user, QStringLiteral("1")));
    EXPECT_TRUE(t.UnderFindRecord(card, QStringLiteral("12345678"), user, QStringLiteral("3")));
    EXPECT_FALSE(t.UnderFindRecord2(card, QStringLiteral("12345678"), user, 1));
    EXPECT_TRUE(t.UnderFindRecord2(card, QStringLiteral("12345678"), user, 3));

    // Posted rows only: the row being edited takes part with its posted values, the row being
    // inserted not at all; state and current row are left alone.
    t.SetRecNo(2);
    t.Edit();
    t.SetFieldAsString(card, QStringLiteral("99999999"));
    EXPECT_TRUE(t.UnderFindRecord(card, QStringLiteral("87654321"), {}, {}));
    EXPECT_FALSE(t.UnderFindRecord(card, QStringLiteral("99999999"), {}, {}));
    EXPECT_EQ(t.State(), DatasetState::Edit);
    EXPECT_EQ(t.FieldAsString(card), QStringLiteral("99999999"));
    t.Cancel();
    t.Insert();
    t.SetFieldAsString(card, QStringLiteral("55555555"));
    EXPECT_FALSE(t.UnderFindRecord(card, QStringLiteral("55555555"), {}, {}));
    EXPECT_EQ(t.State(), DatasetState::Insert);
    t.Cancel();

    // Apostrophes and other quoting characters are plain characters.
    AddCard(t, QStringLiteral("O'Brien"), QStringLiteral("44444444"));
    EXPECT_TRUE(t.UnderFindRecord(user, QStringLiteral("O'Brien"), {}, {}));
    EXPECT_FALSE(t.UnderFindRecord(user, QStringLiteral("O'Brien' OR '1'='1"), {}, {}));
    EXPECT_FALSE(
        t.UnderFindRecord(card, QStringLiteral("44444444"), user, QStringLiteral("O'Brien")));
}

// Each hook appends its name, so the list records the exact order of the hooks.
TEST(RecordTable, NotificationsInOrder) {
    RecordTable t;
    QStringList events;
    const auto log = [&events](const char* name) {
        return [&events, name](RecordTable&) { events << QString::fromLatin1(name); };
    };
    t.beforeInsert = log("BeforeInsert");
    t.onNewRecord = [&events](RecordTable& ds) {
        events << QStringLiteral("NewRecord");
        ds.SetFieldAsString(QStringLiteral("UserCode"), QStringLiteral("0"));
    };
    t.afterEdit = log("AfterEdit");
    t.beforePost = log("BeforePost");
    t.afterPost = log("AfterPost");
    t.afterDelete = log("AfterDelete");
    t.afterOpen = log("AfterOpen");
    t.onFieldChange = [&events](RecordTable&, const QString& field) {
        events << QStringLiteral("Change:") + field;
    };
    DeclareCards(t);
    AddCard(t, QStringLiteral("1"), QStringLiteral("12345678"));
    t.Edit();
    t.SetFieldAsString(QStringLiteral("CardNo"), QStringLiteral("22222222"));
    t.Post();
    t.Delete();
    // onFieldChange also fires for fields set inside onNewRecord, which is why UserCode appears
    // twice. Edit fires AfterEdit before the change, and Delete fires only AfterDelete.
    EXPECT_EQ(events, (QStringList{QStringLiteral("AfterOpen"), QStringLiteral("BeforeInsert"),
                                   QStringLiteral("NewRecord"), QStringLiteral("Change:UserCode"),
                                   QStringLiteral("Change:UserCode"),
                                   QStringLiteral("Change:CardNo"), QStringLiteral("BeforePost"),
                                   QStringLiteral("AfterPost"), QStringLiteral("AfterEdit"),
                                   QStringLiteral("Change:CardNo"), QStringLiteral("BeforePost"),
                                   QStringLiteral("AfterPost"), QStringLiteral("AfterDelete")}));
}

// A refused Post keeps the row in Edit with its typed value.
TEST(RecordTable, RefusalsLeaveTheTableAsItWas) {
    RecordTable t;
    DeclareCards(t);
    AddCard(t, QStringLiteral("1"), QStringLiteral("12345678"));

    bool refusePost = true;
    t.beforePost = [&refusePost](RecordTable&) {
        if (refusePost)
            throw Refused();
    };
    t.Edit();
    t.SetFieldAsString(QStringLiteral("UserCode"), QStringLiteral("7"));
    EXPECT_THROW(t.Post(), Refused);
    EXPECT_EQ(t.State(), DatasetState::Edit);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("UserCode")), QStringLiteral("7"));
    // Moving away posts a changed row, so the refusal also stops the move.
    EXPECT_THROW(t.Next(), Refused);
    EXPECT_EQ(t.State(), DatasetState::Edit);
    refusePost = false;
    t.Next();
    EXPECT_EQ(t.State(), DatasetState::Browse);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("UserCode")), QStringLiteral("7"));

    // A throw from beforeInsert or from onNewRecord cancels the Insert: the table goes back to
    // Browse and no row is added.
    t.beforeInsert = [](RecordTable&) { throw Refused(); };
    EXPECT_THROW(t.Insert(), Refused);
    EXPECT_EQ(t.State(), DatasetState::Browse);
    EXPECT_EQ(t.RecordCount(), 1);

    t.beforeInsert = nullptr;
    t.onNewRecord = [](RecordTable&) { throw Refused(); };
    EXPECT_THROW(t.Insert(), Refused);
    EXPECT_EQ(t.State(), DatasetState::Browse);
    EXPECT_EQ(t.RecordCount(), 1);
}

// Moving away drops an unchanged Edit or Insert row without calling beforePost, and the unchanged
// inserted row is not kept.
TEST(RecordTable, AnUnchangedPendingRowIsDroppedWhenMovingAway) {
    RecordTable t;
    DeclareCards(t);
    AddCard(t, QStringLiteral("1"), QStringLiteral("12345678"));
    int posts = 0;
    t.beforePost = [&posts](RecordTable&) { ++posts; };
    t.Edit();
    t.First();
    t.Insert();
    t.First();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.State(), DatasetState::Browse);
}

TEST(RecordTable, AColumnChangeHandlerMayDeriveAnotherColumn) {
    RecordTable t;
    t.SetFields(
        {IntegerField(QStringLiteral("BtnIndex")), TextField(QStringLiteral("BtnPos"), 10)});
    // The handler is set before CreateDataSet and runs inside SetFieldAsInteger. BtnIndex 2 gives
    // BtnPos 5, and a negative index gives -1. Setting BtnPos fires the handler again, where the
    // field check ignores it.
    t.onFieldChange = [](RecordTable& ds, const QString& field) {
        if (field == QLatin1String("BtnIndex")) {
            const int n = ds.FieldAsInteger(QStringLiteral("BtnIndex"));
            ds.SetFieldAsInteger(QStringLiteral("BtnPos"), n < 0 ? -1 : n + 3);
        }
    };
    t.CreateDataSet();
    t.Insert();
    t.SetFieldAsInteger(QStringLiteral("BtnIndex"), 2);
    t.Post();
    EXPECT_EQ(t.FieldAsString(QStringLiteral("BtnPos")), QStringLiteral("5"));
}

// The recorder logs every observer call, so the test can show which notifications were held back.
TEST(RecordTable, SuspendedUpdatesAreNestedAndReportedOnceAtTheEnd) {
    struct Recorder : DatasetObserver {
        QStringList calls;
        void BeginReset() override { calls << QStringLiteral("BeginReset"); }
        void EndReset() override { calls << QStringLiteral("EndReset"); }
        void BeginInsertRow(int) override { calls << QStringLiteral("BeginInsert"); }
        void EndInsertRow() override { calls << QStringLiteral("EndInsert"); }
        void BeginRemoveRow(int) override { calls << QStringLiteral("BeginRemove"); }
        void EndRemoveRow() override { calls << QStringLiteral("EndRemove"); }
        void RowChanged(int) override { calls << QStringLiteral("Changed"); }
        void CurrentRowChanged(int row) override { calls << QStringLiteral("Current%1").arg(row); }
        void LabelsChanged() override { calls << QStringLiteral("Labels"); }
        void DatasetDestroyed() override {}
    } recorder;
    RecordTable t;
    DeclareCards(t);
    t.AddObserver(&recorder);
    // Disabling nests: after two disables one enable still leaves controls disabled. Only the last
    // enable resumes, and it reports everything as one reset plus the current row, Current1, the
    // second row counted from 0.
    t.DisableControls();
    t.DisableControls();
    AddCard(t, QStringLiteral("1"), QStringLiteral("1"));
    t.EnableControls();
    EXPECT_TRUE(t.ControlsDisabled());
    AddCard(t, QStringLiteral("2"), QStringLiteral("2"));
    t.EnableControls();
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("BeginReset"), QStringLiteral("EndReset"),
                                           QStringLiteral("Current1")}));
    recorder.calls.clear();
    // With controls enabled each change is reported: First gives Current0, and Delete gives
    // Begin/EndRemove and then Current0 for the row that moves up.
    t.First();
    t.Delete();
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("Current0"), QStringLiteral("BeginRemove"),
                           QStringLiteral("EndRemove"), QStringLiteral("Current0")}));
    t.RemoveObserver(&recorder);
}

// The disabler disables in its constructor and enables in its destructor, so controls resume even
// when an exception leaves the scope.
TEST(RecordTable, TheControlsDisablerResumesAlsoWhenAnOperationFails) {
    RecordTable t;
    DeclareCards(t);
    try {
        DatasetControlsDisabler hold(t);
        EXPECT_TRUE(t.ControlsDisabled());
        throw Refused();
    } catch (const Refused&) {
    }
    EXPECT_FALSE(t.ControlsDisabled());
}
