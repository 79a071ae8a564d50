// The window's reports of what a bus operation did, in the chosen language: a download cut off
// part-way, an apply whose read-back finds the old values and a card synchronisation the
// station did not take each end in an error box that says which parts were written, which
// were not and what the station holds. With another language in force, that box holds no
// phrase of the English texts. (The English texts themselves are checked by the tests of each
// operation.)

#include "device/CardFile.h"
#include "device/ParamTable.h"
#include "lang/LangDefaults.h"
#include "support/FrameFixture.h"
#include "workspace/WorkspacePages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>

namespace {

using Kind = ScriptedPrompter::Kind;

// The phrases of the compiled-in English texts that the language file in force says otherwise:
// each text cut at its "%s" and "%d", the pieces with a blank in them (a part name such as
// "project name" or a sentence). A text the file lacks counts: the window would show the English.
QStringList EnglishPhrases() {
    static const QRegularExpression directive(QStringLiteral("%[sd]"));
    QStringList phrases;
    for (const LangEntry& entry : LangDefaults()) {
        const QString english = QString::fromUtf8(entry.text);
        if (CurrentLanguageTexts().LoadedLines().Find(QString::fromUtf8(entry.key)) == english)
            continue;
        for (const QString& piece : english.split(directive)) {
            const QString phrase = piece.trimmed();
            if (phrase.contains(u' '))
                phrases << phrase;
        }
    }
    return phrases;
}

class WindowReportsLanguage : public FrameFixture,
                              public ::testing::WithParamInterface<std::tuple<const char*, int>> {
public:
    // For the operations of the table.
    WorkspaceFrame& Frame() { return *frame; }
    ScriptedPrompter& Prompter() { return prompter; }
    QString ListFile() const { return Path("list.acd"); }

protected:
    void SetUp() override {
        FrameFixture::SetUp();
        MakeLinkedFrame();
        frame->onUploadClicked();
        ASSERT_EQ(prompter.Count(Kind::Error), 0);
        frame->ClearDataChanged();
        const QString code = QString::fromLatin1(std::get<0>(GetParam()));
        ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), code,
                                   {QStringLiteral(KV450_RESOURCES_DIR "/lang")}));
        ASSERT_EQ(CurrentLanguageTexts().CurrentCode(), code);
        frame->ApplyLanguage();
        prompter.Clear();
    }
};

// One operation of the window, the station told to let it fail part-way; `key` is the text the
// error box starts with.
struct FailingOperation {
    const char* name;
    const char* key;
    std::function<void(WindowReportsLanguage&, SimulatedDoorStation&)> run;
};

// The project name is taken, then the station refuses every frame: the device name is not.
void DownloadTagsCutOff(WindowReportsLanguage& test, SimulatedDoorStation& station) {
    QWidget* info = test.Frame().Page(PageIndexOf("Page_Info"));
    Child<QLineEdit>(info, "Edit_ProjectName")->setText("New Project");
    Child<QLineEdit>(info, "Edit_DeviceName")->setText("New Block");
    station.UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0x33; });
    Child<QPushButton>(info, "Btn_DownloadTags")->click();
}

// A parameter and a flat's name written; the station keeps its old parameters.
void ApplyKeepingOldParameters(WindowReportsLanguage& test, SimulatedDoorStation& station) {
    DeviceRecord& workspace = test.Frame().Device();
    SetParamValue(workspace, *FindParam("MonTime"), 45);
    for (const auto& entry : workspace.NameList()) {
        if (entry->Address() == 1)
            entry->SetOwnerName(QStringLiteral("Brown"));
    }
    test.Frame().ShowRecord(kRecordParams);
    test.Frame().ShowRecord(kRecordNameList);
    station.UpdateFaults([](SimFaults& f) { f.keepOldCode = 0x30; });
    ScopedFormHook accept([](BaseForm&) { return int(QDialog::Accepted); });
    test.Frame().onCompareWithStationClicked();
}

// A card list the station is to hold instead of its own; it keeps every card as it was.
void CardSyncKeepingOldCards(WindowReportsLanguage& test, SimulatedDoorStation& station) {
    QWidget* access = test.Frame().Page(PageIndexOf("Page_Access"));
    const QString file = test.ListFile();
    SaveCardFile(file, CardList{{"03", "00099999", ""}, {"04", "00099998", ""}},
                 QStringLiteral("11111111"), QStringLiteral("22222222"));
    test.Prompter().PlanOpenFile(file);
    Child<QPushButton>(access, "Btn_OpenAccessFile")->click();
    station.UpdateFaults([](SimFaults& f) { f.keepOldCode = SimFaults::kKeepOldAllWrites; });
    test.Prompter().PlanYesNo(true);
    Child<QPushButton>(access, "Btn_SyncCards")->click();
}

const std::vector<FailingOperation>& Operations() {
    static const std::vector<FailingOperation> operations{
        {"DownloadCutOffPartWay", "APP_DownloadFail", DownloadTagsCutOff},
        {"ApplyWhoseReadBackFails", "APP_ApplyNotVerified", ApplyKeepingOldParameters},
        {"CardSyncWhoseReadBackFails", "APP_CardSyncNotVerified", CardSyncKeepingOldCards},
    };
    return operations;
}

TEST_P(WindowReportsLanguage, TheErrorBoxHasNoEnglishPhrase) {
    const FailingOperation& operation = Operations()[size_t(std::get<1>(GetParam()))];
    operation.run(*this, link.Station());

    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    const QString shown = errors.front();
    EXPECT_TRUE(shown.startsWith(Lang(operation.key))) << shown.toStdString();
    // More than the reason: what was written and what the station holds.
    EXPECT_GT(shown.size(), Lang(operation.key).size() + 20) << shown.toStdString();
    for (const QString& phrase : EnglishPhrases()) {
        EXPECT_FALSE(shown.contains(phrase))
            << "English \"" << phrase.toStdString() << "\" in: " << shown.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowReportsLanguage,
                         ::testing::Combine(::testing::Values("DEU", "RUS"),
                                            ::testing::Range(0, int(Operations().size()))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    Operations()[size_t(std::get<1>(info.param))].name;
                         });

}  // namespace
