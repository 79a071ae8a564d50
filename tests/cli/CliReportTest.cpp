// kv450ctl report run as a program: a device file to a two-page PDF without a display, the
// refusals of files that are not device files, and the usage errors.

#include <gtest/gtest.h>
#include "PdfText.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CtlRun.h"
#include "DeviceRecord.h"
#include "DeviceFile.h"
#include "FixtureFiles.h"
#include "SampleRecord.h"

namespace {

// kv450ctl with no display at all: no platform chosen, no X or Wayland display.
CtlRun CtlWithoutDisplay(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return Ctl(args, env);
}

class CliReport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A device file of the sample building, user code 7 with a Cyrillic name.
    QString WriteDeviceFile() {
        DeviceRecord device;
        FillSampleRecord(device);
        device.NameList().at(6)->SetOwnerName(QStringLiteral("Соколова"));
        const QString file = dir.filePath(QStringLiteral("building.ddx"));
        SaveDeviceFile(device, file);
        return file;
    }

    QTemporaryDir dir;
};

TEST_F(CliReport, WritesTheTwoPageReportWithoutADisplay) {
    const QString pdf = dir.filePath(QStringLiteral("building.pdf"));
    const CtlRun run =
        CtlWithoutDisplay({QStringLiteral("report"), WriteDeviceFile(), QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, pdf + QStringLiteral(": 2 pages\n"));
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("DOOR STATION CONFIGURATION")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Harbour View")));
    EXPECT_TRUE(pages[0].contains(
        QRegularExpression(QStringLiteral("Talk Timing\\s+%1").arg(SampleParams().talkTime))));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Соколова")));
    for (int u = 1; u <= 32; ++u) {
        const QString code = QStringLiteral("%1").arg(u, 2, 10, QChar('0'));
        EXPECT_TRUE(pages[1].contains(
            QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s+%2").arg(code).arg(100 + u))))
            << u;
        // The sample's user codes 1 to 30 are on buttons 1 to 30.
        EXPECT_EQ(pages[1].contains(QStringLiteral("[BUTTON-%1]").arg(u)), u <= 30) << u;
    }
}

TEST_F(CliReport, AFileThatIsNoDeviceFileWritesNoPdf) {
    struct Case {
        QString file;
        const char* message;
    };
    const Case cases[] = {
        {DeviceFixture("read_wrong_root.ddx"), "Invalid file"},
        {DeviceFixture("read_devicetype_other.ddx"), "Invalid file"},
        {DeviceFixture("read_not_xml.ddx"), "Invalid file"},
        {dir.filePath(QStringLiteral("missing.ddx")), "missing.ddx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const CtlRun run = Ctl({QStringLiteral("report"), c.file, QStringLiteral("-o"), pdf});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kv450ctl: ")));
        EXPECT_TRUE(run.err.contains(c.file)) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);  // one line, no platform notices
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // A PDF that cannot be written: exit 1, the system's reason.
    const CtlRun run = Ctl({QStringLiteral("report"), WriteDeviceFile(), QStringLiteral("-o"),
                            dir.filePath(QStringLiteral("no/such/folder/r.pdf"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
}

TEST_F(CliReport, UsageErrorsExitTwo) {
    const QString ddx = WriteDeviceFile();
    const QString pdf = dir.filePath(QStringLiteral("u.pdf"));
    const std::vector<QStringList> cases = {
        {QStringLiteral("report")},
        {QStringLiteral("report"), ddx},
        {QStringLiteral("report"), QStringLiteral("-o"), pdf},
        {QStringLiteral("report"), ddx, QStringLiteral("-o")},
        {QStringLiteral("report"), ddx, ddx, QStringLiteral("-o"), pdf},
        {QStringLiteral("report"), ddx, QStringLiteral("-x"), QStringLiteral("-o"), pdf},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("report --help")));
        EXPECT_FALSE(QFile::exists(pdf));
    }
    const CtlRun help = Ctl({QStringLiteral("report"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: kv450ctl report")));
}

}  // namespace
