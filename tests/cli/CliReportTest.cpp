// kv450ctl report run as a program: a device file to a PDF without a display (the flats in use
// or all 32), the refusals of files that are not device files, and the usage errors.

#include <gtest/gtest.h>
#include "support/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CtlRun.h"
#include "device/ButtonLayout.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"

namespace {

// Gives the path of a device fixture under KV450_FIXTURES_DIR, which is fixed at build time. For
// example, Fixture("read_not_xml.ddx") gives that folder followed by /device/read_not_xml.ddx.
QString Fixture(const char* name) {
    return QStringLiteral(KV450_FIXTURES_DIR "/device/") + QString::fromLatin1(name);
}

// kv450ctl with no display at all: no platform chosen, no X or Wayland display.
CtlRun CtlWithoutDisplay(const QStringList& args) {
    // Starts from the test's own environment and removes only these three variables, so the report
    // is written with no platform or display to choose from.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return Ctl(args, env);
}

class CliReport : public ::testing::Test {
protected:
    // Every test writes its files into dir, so a folder that could not be made stops the test
    // here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A device file of a building with 32 flats, one call button each; with `flatsInUse` below
    // 32 the others have no room number, name or button.
    QString WriteDeviceFile(int flatsInUse = 32) {
        // The panel string built from these three names becomes the NameListModel, and IndexToPos
        // gives each button index its position on those panels.
        const PanelConfig panels{QStringLiteral("S04"), QStringLiteral("D24"),
                                 QStringLiteral("S04")};
        DeviceRecord device;
        device.SetModel(QStringLiteral("KV450-V2"));
        device.SetSerial(QStringLiteral("1217123456"));
        device.SetProjectName(QStringLiteral("Harbour View"));
        device.SetDeviceName(QStringLiteral("Block C"));
        device.SetNameListModel(panels.PanelString());
        device.Params().talkTime = 75;
        // Flat n gets address n, room 100+n and button n. Flat 7 is room 107, and its owner is
        // written in Cyrillic so non-Latin text must reach the PDF. Flats above flatsInUse get no
        // entry at all.
        for (int n = 1; n <= flatsInUse; ++n) {
            auto item = std::make_unique<NameEntry>();
            item->SetAddress(n);
            item->SetRoomNo(QString::number(100 + n));
            item->SetOwnerName(n == 7 ? QStringLiteral("Соколова")
                                      : QStringLiteral("Flat %1").arg(n));
            item->SetBtnIndex(n);
            item->SetBtnPos(panels.IndexToPos(n));
            device.AddNameListItem(std::move(item));
        }
        // Every call writes the same building.ddx, replacing the previous one.
        const QString file = dir.filePath(QStringLiteral("building.ddx"));
        SaveDeviceFile(device, file);
        return file;
    }

    QTemporaryDir dir;
};

TEST_F(CliReport, WritesTheReportWithoutADisplay) {
    const QString pdf = dir.filePath(QStringLiteral("building.pdf"));
    const CtlRun run =
        CtlWithoutDisplay({QStringLiteral("report"), WriteDeviceFile(), QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output is one line: the PDF path and its page count.
    EXPECT_EQ(run.out, pdf + QStringLiteral(": 3 pages\n"));
    QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3);  // the configuration, then 32 flats on two pages
    for (QString& page : pages)
        page = page.normalized(QString::NormalizationForm_KC);  // "fi" ligatures as letters
    EXPECT_TRUE(pages[0].contains(QStringLiteral("DOOR STATION CONFIGURATION")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Harbour View")));
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Talk Timing\\s+75 s"))));
    // What the file does not hold is said so, not left blank.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(
        QStringLiteral("Serial No\\.\\s+from file; not read from the station"))));
    // The user code table runs over pages 1 and 2, so both are searched together; each of the two
    // pages repeats the table heading.
    const QString table = pages[1] + pages[2];
    EXPECT_TRUE(pages[1].contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));
    EXPECT_TRUE(table.contains(QStringLiteral("Соколова")));
    for (int u = 1; u <= 32; ++u) {
        // The code is zero-padded to two digits. u = 5 gives "05", and the regex then needs a line
        // that starts with 05, then blanks, then room 105.
        const QString code = QStringLiteral("%1").arg(u, 2, 10, QChar('0'));
        EXPECT_TRUE(table.contains(
            QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s+%2").arg(code).arg(100 + u))))
            << u;
        EXPECT_TRUE(table.contains(QStringLiteral("[BUTTON-%1]").arg(u))) << u;
    }
    // The footer of every page: when, by whom, which page; no serial number in a file.
    static const QRegularExpression footer(QStringLiteral(
        "Created: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d( · Operator: \\S+)?\\s+Page %1 of 3\\s*$"));
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QRegularExpression(footer.pattern().arg(p + 1))))
            << pages[p].right(200).toStdString();
        // No page may carry a serial number when the report comes from a file.
        EXPECT_FALSE(pages[p].contains(QStringLiteral("Serial No.:")));
    }
}

TEST_F(CliReport, TheFlatsInUseUnlessAllFlatsAreAskedFor) {
    const QString ddx = WriteDeviceFile(5);
    struct Case {
        bool allFlats;
        int rows;
        int pageCount;
    };
    // With 5 flats in use the table has 5 rows on a single page after the configuration page. With
    // --all-flats it has all 32 rows on three pages, the same as the full building.
    for (const Case& c : {Case{false, 5, 2}, Case{true, 32, 3}}) {
        SCOPED_TRACE(c.allFlats ? "--all-flats" : "in use");
        // Both cases write to the same PDF path; the second run replaces the first.
        const QString pdf = dir.filePath(QStringLiteral("flats.pdf"));
        QStringList args = {QStringLiteral("report"), ddx, QStringLiteral("-o"), pdf};
        if (c.allFlats)
            args << QStringLiteral("--all-flats");
        const CtlRun run = Ctl(args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList pages = PdfPageTexts(pdf);
        ASSERT_EQ(pages.size(), c.pageCount);
        const QString table = pages.mid(1).join(QChar('\n'));
        int rows = 0;
        // A row's line starts with its two-digit user code.
        static const QRegularExpression row(QStringLiteral("^[ \\t]*\\d\\d([ \\t]|$)"),
                                            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(table); it.hasNext(); it.next())
            ++rows;
        EXPECT_EQ(rows, c.rows);
        // The note with the count in use appears only when the table is cut down to the flats in
        // use.
        EXPECT_EQ(table.contains(QStringLiteral("Only the user codes in use are listed (5)")),
                  !c.allFlats);
    }
}

TEST_F(CliReport, AFileThatIsNoDeviceFileWritesNoPdf) {
    struct Case {
        QString file;
        const char* message;
    };
    // Three fixtures whose content is no device file, and a path where no file exists; for that
    // last case, the message only has to name the file.
    const Case cases[] = {
        {Fixture("read_wrong_root.ddx"), "Invalid file"},
        {Fixture("read_devicetype_other.ddx"), "Invalid file"},
        {Fixture("read_not_xml.ddx"), "Invalid file"},
        {dir.filePath(QStringLiteral("missing.ddx")), "missing.ddx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const CtlRun run = Ctl({QStringLiteral("report"), c.file, QStringLiteral("-o"), pdf});
        // Each refusal gives exit 1, nothing on standard output, one line on standard error that
        // starts with the program name and names the file, and no PDF at the -o path.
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
    // Command lines that are wrong as such: no file, no -o, no input, -o without a value, two
    // inputs, an unknown option. Each must exit 2, point to report --help and write no PDF.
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
    // --help alone is no error: it gives exit 0 and the usage text on standard output.
    const CtlRun help = Ctl({QStringLiteral("report"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: kv450ctl report")));
}

}  // namespace
