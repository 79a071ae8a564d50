// The sites file: what it accepts, what it mends and says so, and every refusal with its line.

#include <gtest/gtest.h>

#include "fleet/SitesFile.h"
#include "lang/Failure.h"
#include "support/QStringPrint.h"

namespace {

TEST(SitesFileTest, ReadsStationsInOrderWithTheirSerials) {
    const SitesList list = ParseSites(
        "\xEF\xBB\xBF{\"stations\": [\n"
        "  {\"name\": \"Quayside Court A\", \"port\": \"tcp://10.1.2.3:4001\"},\n"
        "  {\"name\": \"K\xC3\xB6rnerhof\", \"port\": \"rfc2217://[::1]:2217\", \"serial\": "
        "\"0000012345\"},\n"
        "  {\"name\": \"Local\", \"port\": \"/dev/ttyUSB0\"}\n"
        "]}\n",
        QStringLiteral("sites.json"));
    ASSERT_EQ(list.sites.size(), 3u);
    // Site compares name, port and serial, so this also proves that a station without "serial"
    // gets an empty one. The second name is given as UTF-8 bytes in the JSON and must equal the
    // Unicode literal.
    EXPECT_EQ(list.sites[0], (Site{"Quayside Court A", "tcp://10.1.2.3:4001", {}}));
    EXPECT_EQ(list.sites[1],
              (Site{QStringLiteral("K\u00f6rnerhof"), "rfc2217://[::1]:2217", "0000012345"}));
    // A plain device path is taken as a port alongside the tcp and rfc2217 forms.
    EXPECT_EQ(list.sites[2].port, QStringLiteral("/dev/ttyUSB0"));
    // No value was mended, so there must be no note.
    EXPECT_TRUE(list.notes.isEmpty());
}

TEST(SitesFileTest, MendsPathSeparatorsInNamesAndSaysWhere) {
    const SitesList list = ParseSites(
        "{\"stations\": [\n"
        "  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
        "  {\"name\": \"Block 3/4\\\\B\", \"port\": \"tcp://h:2\"}\n"
        "]}",
        QStringLiteral("s.json"));
    ASSERT_EQ(list.sites.size(), 2u);
    EXPECT_EQ(list.sites[1].name, QStringLiteral("Block 3-4-B"));
    // Exactly one note, for the one mended station. It starts with the file name and the 1-based
    // line where that station begins, and quotes the mended name.
    ASSERT_EQ(list.notes.size(), 1);
    EXPECT_TRUE(list.notes[0].startsWith(QStringLiteral("s.json: line 3: ")))
        << (list.notes[0]).toStdString();
    EXPECT_TRUE(list.notes[0].contains(QStringLiteral("\"Block 3-4-B\"")))
        << (list.notes[0]).toStdString();
}

// One refusal: a label for SCOPED_TRACE, the JSON text, the line expected in the message prefix,
// and a fragment the message must contain.
struct RefusedCase {
    const char* what;
    const char* json;
    int line;
    const char* reason;  // a part of the message
};

// Each refusal names the file, the line and the reason.
TEST(SitesFileTest, RefusesWithLineAndReason) {
    // Lines count from 1 at the first character. "duplicate" refuses "a" after "A", so names clash
    // regardless of case. "duplicate after mending" clashes because "A/B" mends to "A-B".
    // "brackets in strings" checks that brackets inside a string do not upset the line found.
    const RefusedCase cases[] = {
        {"syntax", "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"}\n  {}\n]}", 3,
         "missing"},
        {"unterminated", "{\"stations\": [\n\n  {\"name\": \"A", 3, ""},
        {"not an object", "[1, 2]", 1, "{\"stations\": [...]}"},
        {"no stations key", "{\"station\": []}", 1, "{\"stations\": [...]}"},
        {"unknown top key",
         "{\"stations\": [{\"name\": \"A\", \"port\": \"tcp://h:1\"}],\n"
         " \"extra\": 1}",
         1, "unknown key \"extra\""},
        {"empty list", "{\"stations\": []}", 1, "empty"},
        {"station no object",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
         "  \"B\"\n]}",
         3, "station 2 is no object"},
        {"missing name", "{\"stations\": [\n  {\"port\": \"tcp://h:1\"}\n]}", 2, "has no name"},
        {"empty name", "{\"stations\": [\n  {\"name\": \" \", \"port\": \"tcp://h:1\"}\n]}", 2,
         "has no name"},
        {"missing port",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
         "  {\"name\": \"B\"}\n]}",
         3, "\"B\" has no port"},
        {"duplicate",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
         "  {\"name\": \"B\", \"port\": \"tcp://h:2\"},\n"
         "  {\"name\": \"a\", \"port\": \"tcp://h:3\"}\n]}",
         4, "given twice"},
        {"duplicate after mending",
         "{\"stations\": [{\"name\": \"A-B\", \"port\": \"tcp://h:1\"},\n"
         "  {\"name\": \"A/B\", \"port\": \"tcp://h:2\"}]}",
         2, "given twice"},
        {"dot name", "{\"stations\": [\n  {\"name\": \"..\", \"port\": \"tcp://h:1\"}\n]}", 2,
         "cannot be a file name"},
        {"bad port number",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:99999\"}\n]}", 2, "\"A\": "},
        {"no port at all", "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"10.1.2.3:4001\"}\n]}",
         2, "is no port"},
        {"unknown scheme", "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"udp://h:1\"}\n]}", 2,
         "is no port"},
        {"unknown station key",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
         "  {\"name\": \"B\",\n   \"prot\": \"tcp://h:2\"}\n]}",
         3, "station 2: unknown key \"prot\""},
        {"serial not text",
         "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\", \"serial\": 12}\n]}", 2,
         "\"serial\" must be a text"},
        {"brackets in strings",
         "{\"stations\": [\n  {\"name\": \"[A]{\", \"port\": \"tcp://h:1\"},"
         "\n  {\"name\": \"B\", \"port\": \"\"}\n]}",
         3, "has no port"},
    };
    // If ParseSites returns, the case fails as accepted. Only a Failure is caught, so any other
    // exception ends the whole test.
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ParseSites(QByteArray(c.json), QStringLiteral("sites.json"));
            ADD_FAILURE() << "accepted";
        } catch (const Failure& failure) {
            const QString text = failure.Text();
            EXPECT_TRUE(text.startsWith(QStringLiteral("sites.json: line %1: ").arg(c.line)))
                << text.toStdString();
            // An empty reason is contained in any text, so for the unterminated case only the file
            // and line are checked.
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        }
    }
}

// The path lies under a folder that does not exist, so it cannot be opened. Since no line was
// read, the refusal starts with the path and ": ", with no line number.
TEST(SitesFileTest, AFileThatCannotBeReadIsRefusedWithItsName) {
    try {
        ReadSitesFile(QStringLiteral("/nonexistent/sites.json"));
        ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.Text().startsWith(QStringLiteral("/nonexistent/sites.json: ")))
            << (failure.Text()).toStdString();
    }
}

}  // namespace
