/*
 * Reads and writes the settings file, which holds the port, the language, the window place and the
 * history options. ReadPath and WritePath choose between the program folder and the per-user
 * config folder. ReadSettingsFile limits the file's size and shape, parses it, and applies values
 * only after the checks pass. FileBytes builds the text by hand with CRLF line ends and escaped
 * attributes, and it is saved through SaveFileSafely. LoadSettings links this to LanguageTexts:
 * the file's language becomes current, the settings then take the language actually in force, and
 * that language's file is loaded.
 */
#include "lang/Settings.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "lang/BoundedInput.h"
#include "lang/SafeSave.h"

namespace {

// Every line the writer emits ends with CRLF.
constexpr const char* kEol = "\r\n";
// Config.xml holds three elements; one with hundreds is no settings file.
constexpr qsizetype kMaxSettingsElements = 256;
// Farther than any desktop reaches: a window place beyond it is no place.
constexpr int kMaxWindowCoordinate = 100000;

// Besides the characters that would end or break a double-quoted attribute, tab, LF and CR are
// written as character references. An XML parser turns literal whitespace in attribute values into
// spaces, so this lets them survive a round trip. The apostrophe needs no escaping because values
// are double-quoted.
QByteArray EscapeAttribute(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
            case u'&':
                escaped += QLatin1String("&amp;");
                break;
            case u'<':
                escaped += QLatin1String("&lt;");
                break;
            case u'>':
                escaped += QLatin1String("&gt;");
                break;
            case u'"':
                escaped += QLatin1String("&quot;");
                break;
            case u'\t':
                escaped += QLatin1String("&#9;");
                break;
            case u'\n':
                escaped += QLatin1String("&#10;");
                break;
            case u'\r':
                escaped += QLatin1String("&#13;");
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped.toUtf8();
}

// Example: Attribute("Top", "12") gives ` Top="12"`. The leading space lets calls be chained one
// after another.
QByteArray Attribute(const char* name, const QString& value) {
    return QByteArray(" ") + name + "=\"" + EscapeAttribute(value) + '"';
}

// The folder must exist and be writable. An existing file must also be writable; a missing one can
// simply be created.
bool FolderWritable(const QString& folder, const QString& fileName) {
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir() || !dir.isWritable())
        return false;
    const QFileInfo file(QDir(folder).filePath(fileName));
    return !file.exists() || file.isWritable();
}

}  // namespace

Settings::Settings(const QString& programFolder, const QString& userConfigFolder)
    : m_programFolder(programFolder), m_userConfigFolder(userConfigFolder) {}

QString Settings::DefaultUserConfigFolder() {
    // One folder for the window and the command-line tool alike, whatever the
    // running executable is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kv450config");
}

// An installed layout is a folder named bin with ../share/kv450config beside it. In that case an
// empty folder is returned, so WritePath falls to the user folder and ReadPath skips it.
QString Settings::DefaultProgramFolder(const QString& programFolder) {
    const QDir folder(programFolder);
    const bool installed =
        folder.dirName() == QStringLiteral("bin") &&
        QFileInfo(folder.filePath(QStringLiteral("../share/kv450config"))).isDir();
    return installed ? QString() : programFolder;
}

// An invalid code leaves m_language unchanged. A valid one is stored in the table's spelling, e.g.
// "deu" becomes "DEU".
bool Settings::SetLanguage(const QString& code) {
    const QString canonical = CanonicalLanguageCode(code);
    if (canonical.isEmpty())
        return false;
    m_language = canonical;
    return true;
}

// The program folder wins when it is writable. When no user folder is set, it is used even if not
// writable, and the save then fails there with the system's reason.
QString Settings::WritePath() const {
    const QString name = QString::fromLatin1(kFileName);
    if (FolderWritable(m_programFolder, name) || m_userConfigFolder.isEmpty())
        return QDir(m_programFolder).filePath(name);
    return QDir(m_userConfigFolder).filePath(name);
}

// Tries the place a save would go first, then the program folder, then the user folder, so a file
// left in the other folder is still read.
QString Settings::ReadPath() const {
    const QString name = QString::fromLatin1(kFileName);
    const QString preferred = WritePath();
    if (QFileInfo(preferred).isFile())
        return preferred;
    for (const QString& folder : {m_programFolder, m_userConfigFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

Settings::ReadResult Settings::ReadSettingsFile(QString* problem) {
    const QString path = ReadPath();
    if (path.isEmpty())
        return ReadResult::Missing;
    // Bounded like every reader: a huge, wide or deep file is ignored (and rewritten) as
    // quickly as any other broken one.
    QByteArray bytes;
    QString error;
    const BoundedRead read = ReadFileUpTo(path, kMaxInputFileBytes, &bytes, &error);
    if (read != BoundedRead::Ok) {
        if (problem != nullptr)
            *problem = read == BoundedRead::TooLarge ? TooLargeDetail(kMaxInputFileBytes) : error;
        return ReadResult::Ignored;
    }
    // When XmlBytesShapeProblem reports anything for the element limit, the file is ignored before
    // QDomDocument parses it.
    if (const QString shape = XmlBytesShapeProblem(bytes, kMaxSettingsElements); !shape.isEmpty()) {
        if (problem != nullptr)
            *problem = shape;
        return ReadResult::Ignored;
    }

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // A parse error is reported as Qt's message followed by "(line L, column C)".
    if (!document.setContent(bytes, &message, &line, &column)) {
        if (problem != nullptr)
            *problem = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return ReadResult::Ignored;
    }

    const QDomElement root = document.documentElement();
    // A well-formed file with another root element counts as read but changes nothing.
    if (root.tagName() != QLatin1String("Root"))
        return ReadResult::Read;

    // Only the first element of each name counts; any later ones with the same name are ignored.
    const QDomElement comPort = root.firstChildElement(QStringLiteral("ComPort"));
    const QDomElement language = root.firstChildElement(QStringLiteral("Language"));
    const QDomElement window = root.firstChildElement(QStringLiteral("Window"));
    const QDomElement history = root.firstChildElement(QStringLiteral("History"));

    // Check everything before changing anything.
    int portNum = 0;
    // PortNum is the only value that can get the whole file ignored. A missing attribute reads as
    // an empty string, which toInt rejects, so a ComPort element without PortNum is refused as
    // well.
    if (!comPort.isNull()) {
        bool ok = false;
        portNum = comPort.attribute(QStringLiteral("PortNum")).toInt(&ok, 10);
        if (!ok) {
            if (problem != nullptr)
                *problem = QStringLiteral("PortNum is not a number");
            return ReadResult::Ignored;
        }
    }

    if (!comPort.isNull()) {
        m_portNum = portNum;
        m_baudRate = kBusBaudRate;  // BaudRate is written but never read
        // Device becomes empty when the attribute is absent.
        m_device = comPort.attribute(QStringLiteral("Device"));
    }
    if (!language.isNull()) {
        // An unknown language code leaves the previous language in place. CodePage is kept as
        // Latin-1 bytes and is empty when absent.
        SetLanguage(language.attribute(QStringLiteral("Language")));
        m_codePage = language.attribute(QStringLiteral("CodePage")).toLatin1();
    }
    // A place that is not four numbers of a desktop's size, or no size, is no place: the window
    // opens where it opens the first time.
    if (!window.isNull()) {
        // The geometry is cleared first, so a faulty Window element also drops any geometry that
        // was held before.
        m_windowGeometry = QRect();
        int values[4] = {};
        bool allRead = true;
        const char* const names[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = window.attribute(QString::fromLatin1(names[i])).toInt(&ok, 10);
            allRead = allRead && ok && values[i] >= -kMaxWindowCoordinate &&
                      values[i] <= kMaxWindowCoordinate;
        }
        // Example: Left=-50 Top=20 Width=800 Height=600 is taken. Width=0 or Left=200000 leaves an
        // invalid QRect, which FileBytes then leaves out.
        if (allRead && values[2] > 0 && values[3] > 0)
            m_windowGeometry = QRect(values[0], values[1], values[2], values[3]);
    }
    // Only "0" turns the recording off: a damaged value records, as without the element.
    if (!history.isNull()) {
        // Trimmed, so a location made only of spaces is stored as empty.
        m_historyLocation = history.attribute(QStringLiteral("Location")).trimmed();
        m_recordHistory = history.attribute(QStringLiteral("Record")) != QLatin1String("0");
    }
    return ReadResult::Read;
}

// Example: port 3, language "DEU", with no device, code page, geometry or history location and
// recording on, gives four lines. They are <Root>, a ComPort line with PortNum and BaudRate,
// <Language Language="DEU"/>, and </Root>.
QByteArray Settings::FileBytes(int portNum, int baudRate, const QString& language,
                               const QString& device, const QByteArray& codePage,
                               const QRect& windowGeometry, const QString& historyLocation,
                               bool recordHistory) {
    QByteArray bytes;
    bytes += QByteArray("<Root>") + kEol;
    bytes += "  <ComPort" + Attribute("PortNum", QString::number(portNum)) +
             Attribute("BaudRate", QString::number(baudRate));
    if (!device.isEmpty())
        bytes += Attribute("Device", device);
    bytes += QByteArray("/>") + kEol;
    bytes += "  <Language" + Attribute("Language", language);
    if (!codePage.isEmpty())
        bytes += Attribute("CodePage", QString::fromLatin1(codePage));
    bytes += QByteArray("/>") + kEol;
    // QRect::isValid needs a positive width and height, the same condition the reader applies.
    if (windowGeometry.isValid()) {
        bytes += "  <Window" + Attribute("Left", QString::number(windowGeometry.x())) +
                 Attribute("Top", QString::number(windowGeometry.y())) +
                 Attribute("Width", QString::number(windowGeometry.width())) +
                 Attribute("Height", QString::number(windowGeometry.height())) + "/>" + kEol;
    }
    // Left out for an empty location with recording on; otherwise both attributes are written.
    if (!historyLocation.isEmpty() || !recordHistory) {
        bytes += "  <History" + Attribute("Location", historyLocation) +
                 Attribute("Record", recordHistory ? QStringLiteral("1") : QStringLiteral("0")) +
                 "/>" + kEol;
    }
    bytes += QByteArray("</Root>") + kEol;
    return bytes;
}

QByteArray Settings::FileBytes() const {
    return FileBytes(m_portNum, m_baudRate, m_language, m_device, m_codePage, m_windowGeometry,
                     m_historyLocation, m_recordHistory);
}

// Does nothing when a settings file can already be read. Otherwise it writes one with the given
// language and an empty device and code page.
bool Settings::CreateDefaultSettings(const QString& firstLanguage, QString* error) const {
    if (!ReadPath().isEmpty())
        return true;
    const QString path = WritePath();
    // If the folder cannot be created, the failure shows up as SaveFileSafely's error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SaveFileSafely(path, FileBytes(m_portNum, m_baudRate, firstLanguage, {}, {}), error);
}

bool Settings::SaveSettings(QString* error) const {
    const QString path = WritePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SaveFileSafely(path, FileBytes(), error);
}

// ReadPath is checked first so that ChooseFirstLanguage, which searches folders for a language
// file, runs only when a file is actually going to be written.
bool CreateDefaultSettings(const Settings& settings, const QString& localeAbbreviation,
                           const QStringList& languageFolders) {
    if (!settings.ReadPath().isEmpty())
        return true;
    return settings.CreateDefaultSettings(ChooseFirstLanguage(localeAbbreviation, languageFolders));
}

// Missing returns before the texts are touched. Ignored keeps the language in force, and Read
// switches to the file's language when it is valid. In both cases the settings then take the
// texts' code, so the two agree, and that language's file is loaded with the stored code page.
Settings::ReadResult LoadSettings(Settings& settings, LanguageTexts& texts,
                                  const QStringList& languageFolders) {
    const Settings::ReadResult result = settings.ReadSettingsFile();
    if (result == Settings::ReadResult::Missing)
        return result;
    if (result == Settings::ReadResult::Read)
        texts.SetCurrentLanguage(settings.Language());
    settings.SetLanguage(texts.CurrentCode());
    LoadCurrentLanguage(texts, languageFolders, settings.CodePage());
    return result;
}

// Example: an empty device file name gives the ApplicationTitle text, then " - ", then the
// APP_UnNamed text.
QString ApplicationTitleText(const QString& deviceFileName, const LanguageTexts& texts) {
    const QString file =
        deviceFileName.isEmpty() ? texts.Text(QStringLiteral("APP_UnNamed")) : deviceFileName;
    return texts.Text(QStringLiteral("ApplicationTitle")) + QStringLiteral(" - ") + file;
}
