// The device configuration report: its data filled from a record, and the two pages.

#include "DeviceRecord.h"
#include "DeviceReport.h"
#include "LanguageTexts.h"
#include "PdfText.h"
#include "ReportRenderer.h"
#include "SampleRecord.h"
#include "WindowTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sample record with its standby voltage not measured.
void FillDevice(DeviceRecord& device) {
    FillSampleRecord(device);
    device.SetStandbyVoltage(0);
}

// Stand-ins for the real drawings: a framed box, and a record of what was asked for.
struct PictureCalls {
    std::vector<int> dips;
    std::vector<int> buttons;
};

DeviceReportInput Input(PictureCalls& calls) {
    DeviceReportInput input;
    input.cusLabel = [](const QString& reported) {
        return reported == QStringLiteral("KV450-A") ? QStringLiteral("Door Unit A") : reported;
    };
    input.monSpeakText = MonSpeakText(1);
    input.monUnlockText = MonUnlockText(2);
    const auto box = [](QPainter& painter, const QRectF& r) { painter.drawRect(r); };
    input.pictures.dip = [&calls, box](int userCode) {
        calls.dips.push_back(userCode);
        return ReportPicture(box, QSizeF(391, 209));
    };
    input.pictures.button = [&calls, box](int number) {
        calls.buttons.push_back(number);
        return ReportPicture(box, QSizeF(44, 50));
    };
    return input;
}

class DeviceReportTest : public WindowTest {};

TEST_F(DeviceReportTest, FillReportDataTakesTheRecordAndTheWindowsTexts) {
    DeviceRecord device;
    FillDevice(device);
    PictureCalls calls;
    const DeviceReportData data = FillReportData(device, Input(calls));

    const ReportDeviceInfo& info = data.devInfo;
    EXPECT_EQ(info.Model, QStringLiteral("Door Unit A"));
    EXPECT_EQ(info.HDVersion, device.HDVersion());
    EXPECT_EQ(info.SerialNo, device.Serial());
    EXPECT_EQ(info.WorkVoltage, QStringLiteral("12.50"));
    EXPECT_EQ(info.StandbyVoltage, Lang("APP_Unknown"));
    EXPECT_EQ(info.CamerSwitchTime, device.Params().cameraSwitchTime);
    EXPECT_EQ(info.UnlockTime, device.Params().unlockTime);
    EXPECT_EQ(info.MonSpeak, Lang("Label_Enabled"));
    EXPECT_EQ(info.MonUnlock, Lang("Label_EnableAndClose"));

    // User codes 1 to 30 on buttons 1 to 30, 31 and 32 without a button.
    ASSERT_EQ(data.nameList.size(), 32u);
    const ReportNameRow& first = data.nameList[0];
    EXPECT_EQ(first.Address, QStringLiteral("01"));
    EXPECT_EQ(first.dipValue, QStringLiteral("1"));
    EXPECT_EQ(first.RoomNo, QStringLiteral("101"));
    EXPECT_EQ(first.BtnIndex, 1);
    EXPECT_EQ(first.BtnPos, QString::number(SamplePanels().IndexToPos(1)));
    EXPECT_EQ(first.BtnCall, QStringLiteral("[BUTTON-1]"));
    EXPECT_FALSE(first.BtnMap.IsEmpty());
    const ReportNameRow& withoutButton = data.nameList[30];
    EXPECT_EQ(withoutButton.BtnIndex, -1);
    EXPECT_TRUE(withoutButton.BtnCall.isEmpty());
    EXPECT_TRUE(withoutButton.BtnMap.IsEmpty());
    EXPECT_EQ(data.nameList[31].Address, QStringLiteral("32"));

    ASSERT_EQ(calls.dips.size(), 32u);
    EXPECT_EQ(calls.dips.front(), 1);
    EXPECT_EQ(calls.dips.back(), 32);
    ASSERT_EQ(calls.buttons.size(), 30u);  // only rows with a button
    EXPECT_EQ(calls.buttons.back(), 30);
}

TEST_F(DeviceReportTest, VoltagesAndMissingEntries) {
    struct Case {
        double volts;
        const char* text;
    };
    for (const Case& c :
         {Case{12.5, "12.50"}, Case{9.456, " 9.46"}, Case{0, nullptr}, Case{-1, nullptr}}) {
        EXPECT_EQ(ReportVoltageText(c.volts),
                  c.text ? QString::fromLatin1(c.text) : Lang("APP_Unknown"))
            << c.volts;
    }
    EXPECT_TRUE(MonSpeakText(5).isEmpty());

    // A record without name list entries still gives all 32 rows, empty, without pictures of
    // buttons; no picture functions at all is fine too.
    DeviceRecord device;
    device.ClearNameList();
    const DeviceReportData data = FillReportData(device, {});
    ASSERT_EQ(data.nameList.size(), 32u);
    EXPECT_TRUE(data.nameList[5].RoomNo.isEmpty());
    EXPECT_EQ(data.nameList[5].BtnPos, QStringLiteral("-1"));
    EXPECT_TRUE(data.nameList[5].DIPMap.IsEmpty());
}

TEST_F(DeviceReportTest, TwoPagesWithTitlesLabelsAndAllUserCodes) {
    DeviceRecord device;
    FillDevice(device);
    PictureCalls calls;
    const Report report = BuildDeviceReport(FillReportData(device, Input(calls)));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.pdf"));
    ASSERT_TRUE(WriteReportPdf(report, file));
    const QStringList pages = PdfPageTexts(file);
    ASSERT_EQ(pages.size(), 2);

    const QString& one = pages[0];
    for (const char* key :
         {"Label_Report_Title", "Label_Report_Device", "Label_Report_Information",
          "Label_Report_Paramter", "Label_Report_ProjectName", "Label_Report_DeviceName",
          "Label_Report_Model", "Label_Report_HDVersion", "Label_Report_SoftVersion",
          "Label_Report_SerialNo", "Label_Report_WorkVoltage", "Label_Report_StandByVoltage",
          "Label_Report_MonitorTiming", "Label_Report_CameraSwitchTiming",
          "Label_Report_WaitTiming", "Label_Report_TalkTiming", "Label_Report_UnLockTiming",
          "Label_Report_MonSpeak", "Label_Report_MonUnLock"}) {
        EXPECT_TRUE(one.contains(Lang(key))) << key;
    }
    for (const QString& value :
         {device.ProjectName(), device.DeviceName(), QStringLiteral("Door Unit A"), device.Serial(),
          QStringLiteral("12.50"), QStringLiteral("Unknown"),
          QString::number(device.Params().cameraSwitchTime),
          QString::number(device.Params().talkTime)}) {
        EXPECT_TRUE(one.contains(value)) << value.toStdString();
    }

    const QString& two = pages[1];
    for (const char* key :
         {"Label_Report_Title2", "Label_Report_UserCode", "Label_Report_RoomNo",
          "Label_Report_NameLabel", "Label_Report_MonitorDip", "Label_Report_CallButton"}) {
        EXPECT_TRUE(two.contains(Lang(key))) << key;
    }
    const QStringList lines = two.split(QChar('\n'));
    for (int n = 1; n <= 32; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
        const QString room = QString::number(100 + n);
        // User code and room number on one line of the table.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            const QStringList words = line.simplified().split(QChar(' '));
            return words.size() >= 2 && words[0] == code && words[1] == room;
        });
        EXPECT_TRUE(found) << n;
    }
    EXPECT_TRUE(two.contains(QStringLiteral("[BUTTON-30]")));
    EXPECT_FALSE(two.contains(QStringLiteral("[BUTTON-31]")));
}

}  // namespace
