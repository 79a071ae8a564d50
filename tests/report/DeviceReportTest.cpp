// The device configuration report: its data filled from a record, the configuration page with
// every parameter and the panels, the table of the flats (in use or all 32), the footer of
// every page, the wording for a record that was not read from the station, and the texts of
// another language.

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "report/DeviceReport.h"
#include "report/ReportRenderer.h"
#include "support/PdfText.h"
#include "support/WindowTestSupport.h"
#include "ui/DipPictures.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A fixed creation time, so the footer text can be matched exactly on every page.
const QDateTime kMadeAt(QDate(2025, 3, 1), QTime(14, 5));

// A record read from a station, with all 32 user codes; user code n has room "R-n", name
// "Name n" and, for odd n, the button number (n + 1) / 2 of the panels S04, D24, S04.
void FillDevice(DeviceRecord& device) {
    device.SetModel(QStringLiteral("KV450-A"));
    device.SetHDVersion(QStringLiteral("hw1"));
    device.SetSoftVersion(QStringLiteral("sw2"));
    device.SetSerial(QStringLiteral("SN0042"));
    device.SetProjectName(QStringLiteral("Harbour View"));
    device.SetDeviceName(QStringLiteral("Block C"));
    device.SetWorkVoltage(12.5);
    // A standby voltage of zero is reported as unknown, as the voltage cases further down show.
    device.SetStandbyVoltage(0);
    device.Params().monTime = 31;
    device.Params().cameraSwitchTime = 41;
    device.Params().waitTime = 32;
    device.Params().talkTime = 91;
    device.Params().unlockTime = 6;
    device.Params().monSpeak = 1;
    device.Params().monUnlock = 2;
    device.Params().unlockRelay = 1;
    device.Params().ringNum = 3;
    // These three panels place the buttons; the cancel button at index 31 is printed as
    // [BUTTON-31], and the manage button at -1 means none, so its caption must be absent.
    const PanelConfig panels{QStringLiteral("S04"), QStringLiteral("D24"), QStringLiteral("S04")};
    device.SetNameListModel(panels.PanelString());
    device.SetCancelBtnPos(panels.IndexToPos(31));
    device.SetGMBtnPos(-1);
    for (int n = 1; n <= 32; ++n) {
        auto item = std::make_unique<NameEntry>();
        item->SetAddress(n);
        item->SetRoomNo(QStringLiteral("R-%1").arg(n));
        item->SetOwnerName(QStringLiteral("Name %1").arg(n));
        // Worked example: n = 5 gives button 3, n = 6 gives -1; so 16 of the 32 entries have a
        // button, the highest being 16 for n = 31.
        item->SetBtnIndex(n % 2 ? (n + 1) / 2 : -1);
        item->SetBtnPos(n % 2 ? panels.IndexToPos((n + 1) / 2) : -1);
        device.AddNameListItem(std::move(item));
    }
}

// Stand-ins for the real drawings: a framed box of the real DIP picture's proportions, and a
// record of what was asked for and where the DIP pictures were painted.
struct PictureCalls {
    // User codes for which a DIP picture was requested, in call order.
    std::vector<int> dips;
    // Button numbers for which a button picture was requested.
    std::vector<int> buttons;
    // The rectangles the DIP pictures were painted into, used to measure their printed width.
    std::vector<QRectF> dipTargets;
};

// Builds the report input: a label function that renames only the model KV450-A, picture factories
// that log into `calls`, a fixed panel figure and the stamp. `calls` is captured by reference, so
// it must outlive the input.
DeviceReportInput Input(PictureCalls& calls) {
    DeviceReportInput input;
    input.cusLabel = [](const QString& reported) {
        return reported == QStringLiteral("KV450-A") ? QStringLiteral("Door Unit A") : reported;
    };
    const auto box = [](QPainter& painter, const QRectF& r) { painter.drawRect(r); };
    // The request is logged when the data is filled, but the target rectangle only when a page is
    // painted, so dipTargets stays empty until a layout paints.
    input.pictures.dip = [&calls](int userCode) {
        calls.dips.push_back(userCode);
        return ReportPicture(
            [&calls](QPainter& painter, const QRectF& r) {
                calls.dipTargets.push_back(r);
                painter.drawRect(r);
            },
            QSizeF(kDipPrintSize));
    };
    input.pictures.button = [&calls, box](int number) {
        calls.buttons.push_back(number);
        return ReportPicture(box, QSizeF(44, 50));
    };
    input.pictures.panels = ReportPicture(box, QSizeF(240, 126));
    input.stamp = {kMadeAt, QStringLiteral("jdoe")};
    return input;
}

// The user codes of the table's rows (after the configuration page): lines that start with a
// two-digit number.
std::vector<int> ListedUserCodes(const QStringList& pages) {
    std::vector<int> codes;
    // A row is a line whose first non-blank characters are exactly two digits followed by a blank
    // or the line's end; "  07  R-7" gives 7, while "123" and "7" give nothing.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d\\d)(\\s|$)"));
    // Page 0, the configuration page, is skipped, so only the table's rows are collected.
    for (qsizetype p = 1; p < pages.size(); ++p) {
        for (const QString& line : pages[p].split(QChar('\n'))) {
            const QRegularExpressionMatch match = row.match(line);
            if (match.hasMatch())
                codes.push_back(match.captured(1).toInt());
        }
    }
    return codes;
}

// The pages of a PDF as plain text: ligatures ("fi") as their letters.
QStringList PdfPlainPageTexts(const QString& pdfFile) {
    QStringList pages = PdfPageTexts(pdfFile);
    // Form KC turns compatibility characters such as the fi ligature into their plain letters, so
    // contains() matches words as the language texts spell them.
    for (QString& page : pages)
        page = page.normalized(QString::NormalizationForm_KC);
    return pages;
}

// The footer: the last line of a page's text with something on it, trimmed.
QString FooterLine(const QString& page) {
    // Trimming the whole page first drops trailing blank lines. An empty page splits into one
    // empty line, so the result is then empty.
    const QStringList lines = page.trimmed().split(QChar('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

class DeviceReportTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Every test writes its PDF into this temporary directory, so it must exist.
        ASSERT_TRUE(m_dir.isValid());
    }

    // The report as PDF, read back page by page.
    QStringList Pages(const Report& report) {
        // The same file name is reused, so each call overwrites the previous PDF; a failed write
        // is recorded, but the file is still read.
        const QString file = m_dir.filePath(QStringLiteral("device.pdf"));
        EXPECT_TRUE(WriteReportPdf(report, file));
        return PdfPlainPageTexts(file);
    }

    QTemporaryDir m_dir;
};

TEST_F(DeviceReportTest, FillReportDataTakesTheRecordAndTheWindowsTexts) {
    DeviceRecord device;
    FillDevice(device);
    PictureCalls calls;
    // Input renames the model KV450-A to Door Unit A, which the Model field must show.
    const DeviceReportData data = FillReportData(device, Input(calls));

    const ReportDeviceInfo& info = data.devInfo;
    EXPECT_EQ(info.Model, QStringLiteral("Door Unit A"));
    EXPECT_EQ(info.HDVersion, QStringLiteral("hw1"));
    EXPECT_EQ(info.SerialNo, QStringLiteral("SN0042"));
    EXPECT_EQ(info.WorkVoltage, QStringLiteral("12.50 V"));
    EXPECT_EQ(info.StandbyVoltage, Lang("APP_Unknown"));
    // One entry per parameter of ParamTable, in its order; index 1 carries the camera switch time
    // 41, and index 6 the text for monitor-unlock choice 2.
    ASSERT_EQ(info.Params.size(), ParamTable().size());
    EXPECT_EQ(info.Params[1].second, QStringLiteral("41 s"));
    EXPECT_EQ(info.Params[6].second, Lang("Label_EnableAndClose"));

    // One row per user code 1 to 32: row 0 is code 1, which has button 1, and row 1 is code 2,
    // which has none.
    ASSERT_EQ(data.nameList.size(), 32u);
    const ReportNameRow& first = data.nameList[0];
    EXPECT_EQ(first.Address, QStringLiteral("01"));
    EXPECT_EQ(first.dipValue, QStringLiteral("1"));
    EXPECT_EQ(first.RoomNo, QStringLiteral("R-1"));
    EXPECT_EQ(first.BtnIndex, 1);
    EXPECT_EQ(first.BtnCall, QStringLiteral("[BUTTON-1]"));
    EXPECT_FALSE(first.BtnMap.IsEmpty());
    const ReportNameRow& second = data.nameList[1];
    EXPECT_EQ(second.BtnIndex, -1);
    EXPECT_TRUE(second.BtnCall.isEmpty());
    EXPECT_TRUE(second.BtnMap.IsEmpty());
    EXPECT_EQ(data.nameList[31].Address, QStringLiteral("32"));

    // A DIP picture is asked for every row, but a button picture only for the 16 odd codes, the
    // last being button 16 for code 31.
    ASSERT_EQ(calls.dips.size(), 32u);
    EXPECT_EQ(calls.dips.front(), 1);
    EXPECT_EQ(calls.dips.back(), 32);
    ASSERT_EQ(calls.buttons.size(), 16u);  // only rows with a button
    EXPECT_EQ(calls.buttons.back(), 16);

    EXPECT_FALSE(data.panels.figure.IsEmpty());
    // The cancel button at index 31 is shown by its number; the manage button at -1 gives an empty
    // text.
    EXPECT_EQ(data.panels.cancelButton, QStringLiteral("[BUTTON-31]"));
    EXPECT_TRUE(data.panels.manageButton.isEmpty());
    EXPECT_EQ(data.station.serialNo, QStringLiteral("SN0042"));
    EXPECT_EQ(data.stamp.operatorLogin, QStringLiteral("jdoe"));
}

TEST_F(DeviceReportTest, ValuesWithTheirUnitsAndChoiceTexts) {
    struct Case {
        const char* param;
        int value;
        QString text;
    };
    // Timings print with the unit s, and choice parameters print their language text; RingNum 4,
    // for example, gives the cycle-ring text.
    const Case cases[] = {
        {"MonTime", 30, QStringLiteral("30 s")},
        {"UnLockTime", 99, QStringLiteral("99 s")},
        {"MonSpeak", 0, Lang("Label_Disabled")},
        {"MonUnLock", 3, Lang("Label_EnableAndCloseIn5s")},
        {"UnLockRelay", 1, Lang("Label_NormallyClose")},
        {"RingNum", 4, Lang("Label_CycleRing")},
        {"RingNum", 0, QStringLiteral("0")},  // outside the choices: the number
    };
    for (const Case& c : cases) {
        const ParamSpec* param = FindParam(c.param);
        ASSERT_NE(param, nullptr) << c.param;
        EXPECT_EQ(ParamValueText(*param, c.value), c.text) << c.param << ' ' << c.value;
    }
    struct Volts {
        double volts;
        const char* text;
    };
    // Two decimals with rounding, so 9.456 gives 9.46; zero and negative voltages count as
    // unknown.
    for (const Volts& c :
         {Volts{12.5, "12.50 V"}, Volts{9.456, "9.46 V"}, Volts{0, nullptr}, Volts{-1, nullptr}}) {
        EXPECT_EQ(ReportVoltageText(c.volts),
                  c.text ? QString::fromLatin1(c.text) : Lang("APP_Unknown"))
            << c.volts;
    }

    // A record without name list entries still gives all 32 rows, empty, without pictures of
    // buttons; no picture functions at all is fine too.
    DeviceRecord device;
    // Row 5 stands for any row: empty room, button position as the text -1, an empty DIP map and
    // not in use, with the input given as {}.
    device.ClearNameList();
    const DeviceReportData data = FillReportData(device, {});
    ASSERT_EQ(data.nameList.size(), 32u);
    EXPECT_TRUE(data.nameList[5].RoomNo.isEmpty());
    EXPECT_EQ(data.nameList[5].BtnPos, QStringLiteral("-1"));
    EXPECT_TRUE(data.nameList[5].DIPMap.IsEmpty());
    EXPECT_FALSE(data.nameList[5].InUse());
}

TEST_F(DeviceReportTest, EveryParameterAndTheFooterOnEveryPage) {
    DeviceRecord device;
    FillDevice(device);
    PictureCalls calls;
    const QStringList pages = Pages(BuildDeviceReport(FillReportData(device, Input(calls))));
    ASSERT_EQ(pages.size(), 3);  // the configuration, then 32 flats on two pages

    const QString& one = pages[0];
    // Every caption of the configuration page must appear; the cancel button's caption is there
    // because the record has one.
    for (const char* key :
         {"Label_Report_Title", "Label_Report_Device", "Label_Report_Information",
          "Label_Report_Paramter", "Label_Report_ProjectName", "Label_PBlockName",
          "Label_Report_Model", "Label_Report_HDVersion", "Label_Report_SoftVersion",
          "Label_Report_SerialNo", "Label_Report_WorkVoltage", "Label_Report_StandByVoltage",
          "Label_GBNameListConfigPanel", "Label_PCancelBtn"}) {
        EXPECT_TRUE(one.contains(Lang(key))) << key;
    }
    EXPECT_FALSE(one.contains(Lang("Label_PManageBtn")));  // the record has none
    // Caption and value (with its unit, or the choice's text) on one line, all nine. (The text
    // of the PDF may lose the space between a single digit and its unit.)
    for (const auto& [caption, value] : std::vector<std::pair<const char*, QString>>{
             {"Label_PMonitorTiming", QStringLiteral("31 s")},
             {"Label_PCameraSwitchTiming", QStringLiteral("41 s")},
             {"Label_PWaitTiming", QStringLiteral("32 s")},
             {"Label_PTalkTiming", QStringLiteral("91 s")},
             {"Label_PUnLockTiming", QStringLiteral("6 s")},
             {"Label_PMonSpeak", Lang("Label_Enabled")},
             {"Label_PMonUnlock", Lang("Label_EnableAndClose")},
             {"Label_PUnLockRelay", Lang("Label_NormallyClose")},
             {"Label_PRingNumbers", Lang("Label_RingThrice")}}) {
        const QRegularExpression line(QStringLiteral("(^|\\n)\\s*%1\\s+%2\\s*\\n")
                                          .arg(QRegularExpression::escape(Lang(caption)),
                                               QRegularExpression::escape(value).replace(
                                                   QStringLiteral("\\ "), QStringLiteral("\\s?"))));
        EXPECT_TRUE(one.contains(line)) << caption << " = " << value.toStdString();
    }
    // Values from the record and Input: the renamed model, the two-decimal work voltage, Unknown
    // for the zero standby voltage, and the cancel button.
    for (const char* value :
         {"Harbour View", "Block C", "Door Unit A", "SN0042", "12.50 V", "Unknown", "[BUTTON-31]"})
        EXPECT_TRUE(one.contains(QString::fromLatin1(value))) << value;

    // Each footer starts with the stamp's time and ends with its page number out of 3; page index
    // 1 must end with "Page 2 of 3".
    for (int p = 0; p < pages.size(); ++p) {
        const QString footer = FooterLine(pages[p]);
        EXPECT_TRUE(footer.startsWith(QStringLiteral("Created: 2025-03-01 14:05"))) << p;
        EXPECT_TRUE(footer.contains(QStringLiteral("Operator: jdoe"))) << p;
        EXPECT_TRUE(footer.contains(QStringLiteral("Serial No.: SN0042"))) << p;
        EXPECT_TRUE(footer.endsWith(QStringLiteral("Page %1 of 3").arg(p + 1))) << p;
    }
    // The table's pages: title, the station's heading line and the captions on each.
    for (int p = 1; p < pages.size(); ++p) {
        for (const char* key : {"Label_Report_Title2", "Label_Report_UserCode",
                                "Label_Report_RoomNo", "Label_Report_CallButton"})
            EXPECT_TRUE(pages[p].contains(Lang(key))) << key << " page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral(
            "Project Name: Harbour View \u00b7 Block Name: Block C \u00b7 Serial No.: SN0042")))
            << p;
    }
    // The last page must show button 16, the highest any code has, and no button 17, since only 16
    // are assigned.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("[BUTTON-16]")));
    EXPECT_FALSE(pages[2].contains(QStringLiteral("[BUTTON-17]")));
}

TEST_F(DeviceReportTest, TheFlatsInUseOrAll32) {
    // In use: a room number (3), a name (7), a call button alone (12), all three (20).
    DeviceRecord device;
    FillDevice(device);
    // Clears room and name except on the listed codes, and gives a button only to codes 12 and 20,
    // so exactly codes 3, 7, 12 and 20 are in use.
    for (const auto& entry : device.NameList()) {
        const int n = entry->Address();
        if (n != 3 && n != 20)
            entry->SetRoomNo(QString());
        if (n != 7 && n != 20)
            entry->SetOwnerName(QString());
        entry->SetBtnIndex(n == 12 || n == 20 ? n : -1);
    }

    struct Case {
        bool allFlats;
        std::vector<int> codes;
        bool note;
    };
    std::vector<int> all(32);
    std::iota(all.begin(), all.end(), 1);
    // Without allFlats only the four codes in use are listed and a note gives their count; with
    // allFlats all 32 are listed and the note is absent.
    for (const Case& c : {Case{false, {3, 7, 12, 20}, true}, Case{true, all, false}}) {
        SCOPED_TRACE(c.allFlats ? "all flats" : "flats in use");
        PictureCalls calls;
        const QStringList pages = Pages(
            BuildDeviceReport(FillReportData(device, Input(calls)), {.allFlats = c.allFlats}));
        ASSERT_GE(pages.size(), 2);
        EXPECT_EQ(ListedUserCodes(pages), c.codes);
        // The note is searched in the joined, whitespace-simplified text, so it may wrap across
        // lines or pages.
        const QString note = LangNumber("Label_Report_FlatsInUse", 4);
        EXPECT_EQ(pages.join(QChar(' ')).simplified().contains(note), c.note);
    }
}

TEST_F(DeviceReportTest, ARecordNotReadFromTheStationSaysSo) {
    struct Case {
        const char* name;
        QString deviceFile;
        const char* wordingKey;
    };
    for (const Case& c :
         {Case{"from a file", QStringLiteral("/tmp/house.ddx"), "Label_Report_FromFile"},
          Case{"new", QString(), "Label_Report_NotRead"}}) {
        SCOPED_TRACE(c.name);
        DeviceRecord device;  // what a device file holds: no versions, serial or voltages
        device.SetModel(QStringLiteral("KV450-V2"));
        device.SetProjectName(QStringLiteral("Harbour View"));
        device.SetDeviceName(QStringLiteral("Block C"));
        // A file path asks for the from-file wording, an empty path for the not-read wording;
        // either way the record must not count as holding station info.
        device.SetDeviceFile(c.deviceFile);
        ASSERT_FALSE(HoldsStationInfo(device));
        PictureCalls calls;
        const QStringList pages = Pages(BuildDeviceReport(FillReportData(device, Input(calls))));
        ASSERT_FALSE(pages.isEmpty());
        const QString wording = Lang(c.wordingKey);
        for (const char* key :
             {"Label_Report_HDVersion", "Label_Report_SoftVersion", "Label_Report_SerialNo",
              "Label_Report_WorkVoltage", "Label_Report_StandByVoltage"}) {
            // Each field that only a station can supply must show the wording in place of a value,
            // right after its caption.
            EXPECT_TRUE(pages[0].contains(
                QRegularExpression(QStringLiteral("%1\\s+%2")
                                       .arg(QRegularExpression::escape(Lang(key)),
                                            QRegularExpression::escape(wording)))))
                << key;
        }
        EXPECT_TRUE(pages[0].contains(
            QRegularExpression(QStringLiteral("%1\\s+KV450-V2").arg(Lang("Label_Report_Model")))));
        EXPECT_TRUE(pages[0].contains(
            QRegularExpression(QStringLiteral("%1\\s+Block C").arg(Lang("Label_PBlockName")))));
        // Unknown must not show on the first page: the wording takes the place of the voltages
        // that would otherwise read as unknown.
        EXPECT_FALSE(pages[0].contains(Lang("APP_Unknown")));
        // No serial number to name in the footer or the heading.
        EXPECT_FALSE(pages.join(QChar('\f')).contains(Lang("Label_Report_SerialNo") + ':'));
    }
}

TEST_F(DeviceReportTest, DipPicturesAreAtLeast20MillimetresWideOnA4) {
    DeviceRecord device;
    FillDevice(device);
    PictureCalls calls;
    const Report report =
        BuildDeviceReport(FillReportData(device, Input(calls)), {.allFlats = true});
    constexpr double kDpi = 300;
    const double perMm = kDpi / 25.4;
    // The layout gets a printable area of 190 by 277 mm, expressed in pixels at 300 dpi with perMm
    // pixels per millimetre, and no output device.
    const ReportLayout layout(report, {QSizeF(190 * perMm, 277 * perMm), perMm}, nullptr);
    // The small image only gives the painter a target; painting every page makes the DIP pictures
    // record each rectangle they are drawn into.
    QImage page(10, 10, QImage::Format_RGB32);
    QPainter painter(&page);
    for (int p = 0; p < layout.PageCount(); ++p)
        layout.PaintPage(painter, p);
    // With all flats listed, 32 rectangles are painted; at 300 dpi a width of 20 mm is about 236
    // pixels.
    ASSERT_EQ(calls.dipTargets.size(), 32u);
    for (const QRectF& target : calls.dipTargets)
        EXPECT_GE(target.width() / perMm, 20.0);
}

TEST_F(DeviceReportTest, EveryTextInTheChosenLanguage) {
    struct Case {
        const char* code;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"DEU",
         {QStringLiteral("Seite 1 von 3"), QStringLiteral("Erstellt: 2025-03-01 14:05"),
          QStringLiteral("Bediener: jdoe"), QStringLiteral("Türöffnerrelais"),
          QStringLiteral("Gebäudename"), QStringLiteral("91 s"), QStringLiteral("12.50 V")}},
        {"RUS",
         {QStringLiteral("Страница 3 из 3"), QStringLiteral("Оператор: jdoe"),
          QStringLiteral("Реле замка"), QStringLiteral("91 с"), QStringLiteral("12.50 В"),
          QStringLiteral("Название дома")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The texts are reset before each language is loaded, so nothing of the previous language
        // remains; the file is named by the language code.
        CurrentLanguageTexts() = LanguageTexts();
        ASSERT_TRUE(CurrentLanguageTexts().LoadLanguageFile(
            QStringLiteral(KV450_RESOURCES_DIR "/lang/Language.") + QLatin1String(c.code)));
        CurrentLanguageTexts().ReadLanguageStrings();
        DeviceRecord device;
        FillDevice(device);
        PictureCalls calls;
        const QString text =
            Pages(BuildDeviceReport(FillReportData(device, Input(calls)))).join(QChar('\f'));
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        // No English word may remain, so each of these texts must come from the loaded language
        // file.
        for (const char* english : {"Page ", "Created", "Operator", "Unlock Relay", "Block Name"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(english))) << english;
    }
}

}  // namespace
