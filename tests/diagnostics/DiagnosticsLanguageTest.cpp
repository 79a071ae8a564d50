// Every text of the Debug and Trace pages in the chosen language. The pages are filled (a
// diagnose with its summary line; trace rows of each status, the damaged ones shown, and the
// notice), then the language is switched through the nine of the Language menu and back to the
// first: after each switch no text of the language before is left on either page. A text of
// the language before is each language file text (its pieces around a "%d") that the new
// language does not also have.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include "DiagnosticsTestSupport.h"
#include "diagnostics/TracePage.h"
#include "lang/LangDefaults.h"
#include "lang/LanguageTable.h"
#include "lang/LanguageTexts.h"
#include "ops/TraceTableModel.h"
#include "sim/SimulatedDoorStation.h"

namespace {

constexpr auto kDebug = PageIndexOf("Page_Debug");
constexpr auto kTrace = PageIndexOf("Page_Trace");

// Every text the page shows: captions, buttons and their tool tips, grid headers and cells.
QStringList ShownTexts(QWidget* page) {
    QStringList texts;
    const auto add = [&texts](QString text) {
        text.replace(u'\n', u' ');
        if (!text.trimmed().isEmpty())
            texts << text;
    };
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisibleTo(page))
            add(label->text());
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(page)) {
            add(button->text());
            add(button->toolTip());
        }
    }
    for (QTableView* grid : page->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            add(model->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < model->rowCount(); ++r) {
                add(model->index(r, c).data().toString());
                add(model->index(r, c).data(Qt::ToolTipRole).toString());
            }
        }
    }
    return texts;
}

// The texts of the language in force, cut at each "%d" into the pieces a filled-in text shows.
QStringList LanguagePieces(const LanguageTexts& language) {
    QStringList pieces;
    for (std::size_t i = 0; i < LangDefaults().size(); ++i) {
        for (const QString& piece : language.Text(int(i)).split(QStringLiteral("%d"))) {
            const QString trimmed = piece.trimmed();
            if (trimmed.size() >= 4)
                pieces << trimmed;
        }
    }
    return pieces;
}

class DiagnosticsLanguageTest : public DiagnosticsPageTest {
protected:
    void SetUp() override {
        DiagnosticsPageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (const LanguageTableEntry* language : MenuLanguages()) {
            const QString name = LanguageFileName(QString::fromLatin1(language->code));
            ASSERT_TRUE(QFile::copy(QStringLiteral(KV450_RESOURCES_DIR "/lang/") + name,
                                    dir.filePath(name)))
                << name.toStdString();
        }
        CurrentLanguageTexts() = LanguageTexts();
    }
    void TearDown() override {
        if (frame && frame->Page(kTrace))
            static_cast<TracePage*>(frame->Page(kTrace))->onStopTraceClicked();
        CurrentLanguageTexts() = LanguageTexts();
        DiagnosticsPageTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(DiagnosticsLanguageTest, EveryTextOfBothPagesFollowsALanguageSwitch) {
    Open();
    link.Station().SetTraceInterval(0);
    frame->Pager()->setCurrentIndex(kDebug);
    Child<QSpinBox>(Page(kDebug), "Edit_EndAddr")->setValue(8);
    Child<QPushButton>(Page(kDebug), "Btn_Diagnose")->click();
    ASSERT_EQ(Child<QTableView>(Page(kDebug), "Grid_Debug")->model()->rowCount(), 8);

    frame->Pager()->setCurrentIndex(kTrace);
    auto& trace = *static_cast<TracePage*>(Page(kTrace));
    trace.onStartTraceClicked();
    link.Station().InjectTrace(QByteArray::fromHex("30300501310AFF"));  // Success
    link.Station().InjectTrace(QByteArray::fromHex("30310501310AFF"));  // Test
    ASSERT_TRUE(WaitUntil([&] { return trace.Table().Store().Size() == 2; }));
    link.Station().UpdateFaults([](SimFaults& f) { f.corruptChecksum = true; });
    link.Station().InjectTrace(QByteArray::fromHex("30300501310AFF"));  // Damaged
    ASSERT_TRUE(WaitUntil([&] { return trace.Table().Store().Size() == 3; }));
    link.Station().ClearFaults();
    Child<QCheckBox>(Page(kTrace), "Check_ShowDamagedFrames")->setChecked(true);

    QStringList codes;
    for (const LanguageTableEntry* language : MenuLanguages())
        codes << QString::fromLatin1(language->code);
    ASSERT_EQ(codes.size(), 9);
    codes << codes.first();  // and back
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QStringList before = LanguagePieces(CurrentLanguageTexts());
        ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), code, {dir.path()}));
        frame->ApplyLanguage();
        const QStringList now = LanguagePieces(CurrentLanguageTexts());
        const auto inNow = [&now](const QString& piece) {
            return std::any_of(now.begin(), now.end(),
                               [&piece](const QString& text) { return text.contains(piece); });
        };
        for (int page : {int(kDebug), int(kTrace)}) {
            QStringList left;
            for (const QString& text : ShownTexts(Page(page))) {
                for (const QString& piece : before) {
                    if (text.contains(piece) && !inNow(piece))
                        left << QStringLiteral("\"%1\" in \"%2\"").arg(piece, text);
                }
            }
            EXPECT_TRUE(left.isEmpty())
                << "page " << page << ": " << left.join(QStringLiteral(", ")).toStdString();
        }
    }
}

}  // namespace
