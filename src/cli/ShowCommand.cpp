/*
 * Turns a device file or an access card file into printable "Name: value" lines and runs the show
 * command. ShowFileLines reads the bytes and parses them once into an XML tree. It decides from
 * the root's shape which kind of file it is and hands the tree to DeviceLines or CardLines. Those
 * two build the header fields with Field and append the entries with Table. RunShowCommand parses
 * the arguments and prints the help, a usage error or the lines; a DeviceFileError becomes the
 * failure exit code, with its reason on standard error.
 */
#include "cli/ShowCommand.h"

#include "cli/BusCommand.h"

#include <QFileInfo>
#include <algorithm>

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "device/FileIo.h"
#include "device/XmlTree.h"
#include "lang/LanguageTexts.h"

namespace {

// Values are printed as they are, except that line breaks and tabs inside them are shown as
// \n, \r and \t so every entry keeps to one line.
QString Visible(const QString& value) {
    QString out;
    out.reserve(value.size());
    // Each escaped character grows by one: "a<tab>b" (3 characters) comes out as a\tb (4
    // characters), so the reserve above is only a lower bound.
    for (const QChar c : value) {
        switch (c.unicode()) {
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The shape of every printed value line; only the value is escaped, and the name is printed as
// given.
QString Field(const QString& name, const QString& value) {
    return name + QStringLiteral(": ") + Visible(value);
}

QString Field(const char* name, const QString& value) {
    return Field(QString::fromLatin1(name), value);
}

// Numbers are printed in plain decimal without grouping, for example "Cards: 12".
QString Field(const char* name, qint64 value) {
    return Field(name, QString::number(value));
}

// Rows of cells as columns two spaces apart, each as wide as its widest cell; numeric columns
// right-aligned; no trailing blanks.
QStringList Table(const std::vector<QStringList>& rows, const std::vector<bool>& rightAligned) {
    // The column count comes from rightAligned, so every row is expected to hold at least that
    // many cells.
    std::vector<qsizetype> widths(rightAligned.size(), 0);
    for (const QStringList& row : rows) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row.at(qsizetype(c)).size());
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        // The two-space indent sets table rows apart from the "Name: value" lines above them.
        QString line = QStringLiteral("  ");
        for (size_t c = 0; c < widths.size(); ++c) {
            const QString& cell = row.at(qsizetype(c));
            const int width = int(widths[c]);
            line += rightAligned[c] ? cell.rightJustified(width) : cell.leftJustified(width);
            // The separator goes only between columns, never after the last one.
            if (c + 1 < widths.size())
                line += QStringLiteral("  ");
        }
        // A left-aligned last column is padded to its width; trimming removes that padding and any
        // blanks the cell itself ends with.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    return lines;
}

QStringList DeviceLines(const XmlElement& root, const QString& fileName) {
    DeviceRecord d;
    LoadDeviceFileTree(d, root, fileName);  // checks the file as the workspace does
    const XmlElement* info = root.Child(QStringLiteral("FileInfo"));
    const XmlElement* device = root.Child(QStringLiteral("Device"));
    // Reads an attribute as the file stores it, without the record's reading of it.
    const auto raw = [](const XmlElement* e, const char* name) {
        return e->Attribute(QString::fromLatin1(name));
    };
    // Header lines come first, in the order the help text lists them.
    QStringList lines = {
        Field("File", fileName),
        Field("Kind", QStringLiteral("device file")),
        Field("PCName", raw(info, "PCName")),
        Field("ExportTime", raw(info, "ExportTime")),
        Field("XMLFileVer", raw(info, "XMLFileVer")),
    };
    // The Device values in the file's order: as the record read them, and as the file holds
    // those a reading does not take in.
    for (const DeviceAttribute& attribute : DeviceAttributes(d)) {
        lines << Field(attribute.name,
                       attribute.readBack ? attribute.value : device->Attribute(attribute.name));
    }
    // The count line is printed even when it is zero; the table follows only when there are
    // entries.
    lines << Field("NameLists", qint64(d.NameList().size()));
    if (!d.NameList().empty()) {
        // The header row is also measured, so each column is at least as wide as its title.
        std::vector<QStringList> rows = {{QStringLiteral("Address"), QStringLiteral("BtnIndex"),
                                          QStringLiteral("BtnPos"), QStringLiteral("RoomNo"),
                                          QStringLiteral("OwnerName")}};
        // Entries are listed in the order NameListItems gives them; the numbers are printed in
        // decimal and the text columns are escaped.
        for (const NameEntry* item : NameListItems(d)) {
            rows.push_back({QString::number(item->Address()), QString::number(item->BtnIndex()),
                            QString::number(item->BtnPos()), Visible(item->RoomNo()),
                            Visible(item->OwnerName())});
        }
        // The three numeric columns are right-aligned; RoomNo and OwnerName are left-aligned.
        lines += Table(rows, {true, true, true, false, false});
    }
    return lines;
}

QStringList CardLines(const XmlElement& root, const QString& fileName) {
    // These receive the MCard_Add and MCard_Del values from the card reader for the header lines.
    QString add, del;
    const CardList cards = LoadCardFileTree(root, add, del);
    QStringList lines = {
        Field("File", fileName),
        Field("Kind", QStringLiteral("access card file")),
        Field("MCard_Add", add),
        Field("MCard_Del", del),
        Field("Cards", qint64(cards.size())),
    };
    if (!cards.empty()) {
        std::vector<QStringList> rows = {
            {QStringLiteral("CardNo"), QStringLiteral("UserCode"), QStringLiteral("CardOwner")}};
        for (const CardItem& card : cards)
            rows.push_back(
                {Visible(card.CardNo()), Visible(card.UserCode()), Visible(card.CardOwner())});
        // All card columns are text, so all are left-aligned.
        lines += Table(rows, {false, false, false});
    }
    return lines;
}

}  // namespace

QStringList ShowFileLines(const QString& fileName) {
    // A file that cannot be read ends here with the DeviceFileError the header promises; nothing
    // below runs then.
    const QByteArray bytes = ReadFileBytes(fileName);
    // Parsed once, with the larger of the two files' bounds; each reader then checks its own.
    const auto root = ParseXmlDocument(bytes, kCardFileMaxElements);
    // A card file has AccessControl under Root; everything else is judged as a device file.
    if (root->name == QLatin1String("Root") && root->Child(QStringLiteral("AccessControl")) &&
        !root->Child(QStringLiteral("Device")))
        return CardLines(*root, fileName);
    // Any other root, including a Root that holds both AccessControl and Device, goes to the
    // device reader, which decides whether it is valid.
    return DeviceLines(*root, fileName);
}

// Keep this in step with DeviceLines, CardLines and RunShowCommand: it names the printed fields
// and the exit codes.
QString ShowCommandHelp() {
    return QStringLiteral(
        "Usage: kv450ctl show FILE\n"
        "\n"
        "Prints a device file (.ddx) or an access card file (.acd), whichever FILE is, one\n"
        "\"Name: value\" line per stored value under the name the file uses for it.\n"
        "A device file: File, Kind, the FileInfo values (PCName, ExportTime, XMLFileVer), the\n"
        "Device values (DeviceType ... Model), NameLists (the number of entries) and then the\n"
        "entries as a table: Address, BtnIndex, BtnPos, RoomNo, OwnerName.\n"
        "A card file: File, Kind, MCard_Add, MCard_Del, Cards (the number of cards) and then\n"
        "one line per card: CardNo, UserCode, CardOwner.\n"
        "Line breaks and tabs inside values are shown as \\n, \\r and \\t.\n"
        "\n"
        "Exit codes: 0 success, 1 the file cannot be read or is no valid device or card file\n"
        "(the reason on standard error), 2 usage error.\n");
}

int RunShowCommand(const QStringList& args) {
    BusArgs parsed;
    QString error;
    // The empty list passes no options of show's own.
    if (!ParseBusArgs(args, QStringLiteral("show"), {}, &parsed, &error)) {
        cliout::Error(QStringLiteral("show: ") + error);
        return kExitUsage;
    }
    // Help is handled before the FILE count, so "show --help" needs no FILE.
    if (parsed.help) {
        cliout::Text(ShowCommandHelp());
        return kExitOk;
    }
    const QStringList& rest = parsed.rest;
    // Zero leftover words and several leftover words are both usage errors (exit 2), not file
    // failures.
    if (rest.size() != 1) {
        cliout::Error(QStringLiteral("show needs exactly one FILE (see kv450ctl show --help)"));
        return kExitUsage;
    }
    const QString fileName = rest.first();
    // Only DeviceFileError is caught; it becomes exit 1, with FileFailureText's message on
    // standard error.
    try {
        const QStringList lines = ShowFileLines(fileName);
        // The lines are joined and given one final newline, then written in a single call.
        cliout::Text(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return kExitOk;
    } catch (const DeviceFileError& e) {
        cliout::Error(FileFailureText(fileName, e));
        return kExitFailure;
    }
}
