#pragma once

#include "lang/LanguageTexts.h"

#include <QByteArray>
#include <QRect>
#include <QString>

// The settings file "Config.xml": port, baud rate and language, plus the
// optional device path of the port, the optional code page of bus texts and
// where the main window was last (its client area on the desktop).
//
//   <Root>
//     <ComPort PortNum="1" BaudRate="9615" Device="/dev/ttyUSB0"/>
//     <Language Language="ENU" CodePage="windows-1252"/>
//     <Window Left="83" Top="40" Width="1200" Height="680"/>
//     <History Location="postgresql://kv@db:5432/kv450" Record="1"/>
//   </Root>
//
// UTF-8 without declaration, two spaces per level, CR LF; Device, CodePage,
// Window and History are written only when set (History: a location given or the
// recording turned off; without it the default archive records). The file lives in the program
// folder when that is writable, otherwise in the user's configuration folder; an installed program
// (see DefaultProgramFolder) always keeps it in the user's configuration folder.
class Settings {
public:
    static constexpr int kDefaultPortNum = 1;
    static constexpr int kBusBaudRate = 9615;
    static constexpr const char* kFileName = "Config.xml";

    enum class ReadResult {
        Missing,  // no settings file: nothing read
        Read,     // read by the rules (elements that are absent change nothing)
        Ignored,  // not well-formed, or PortNum not a number: nothing changed
    };

    explicit Settings(const QString& programFolder = DefaultProgramFolder(ProgramFolder()),
                      const QString& userConfigFolder = DefaultUserConfigFolder());

    static QString DefaultUserConfigFolder();
    // The program folder as a place for the settings file: empty for an installed
    // program (a "bin" folder with share/kv450config beside it, as under /usr), whose
    // folder belongs to the package manager even when it is writable (run as root).
    static QString DefaultProgramFolder(const QString& programFolder);

    int PortNum() const { return m_portNum; }
    void SetPortNum(int portNum) { m_portNum = portNum; }
    int BaudRate() const { return m_baudRate; }
    void SetBaudRate(int baudRate) { m_baudRate = baudRate; }
    QString Language() const { return m_language; }
    bool SetLanguage(const QString& code);       // false and unchanged for a code not in the table
    QString Device() const { return m_device; }  // empty: the default device of PortNum
    void SetDevice(const QString& device) { m_device = device; }
    QByteArray CodePage() const { return m_codePage; }  // empty: derived from the language
    void SetCodePage(const QByteArray& codePage) { m_codePage = codePage; }
    // The main window's place and size when it was last closed; invalid when none is known.
    QRect WindowGeometry() const { return m_windowGeometry; }
    void SetWindowGeometry(const QRect& geometry) { m_windowGeometry = geometry; }
    // Where the station history is kept as the user wrote it (empty: the default archive
    // file), and whether the window records into it.
    QString HistoryLocation() const { return m_historyLocation; }
    void SetHistoryLocation(const QString& location) { m_historyLocation = location; }
    bool RecordHistory() const { return m_recordHistory; }
    void SetRecordHistory(bool record) { m_recordHistory = record; }

    // The file read by ReadSettingsFile (empty when there is none) and the file
    // SaveSettings writes.
    QString ReadPath() const;
    QString WritePath() const;

    // Reads the settings file by the rules; a file that is not well-formed or
    // whose PortNum is not a number changes nothing and is rewritten by the next
    // save.
    ReadResult ReadSettingsFile(QString* problem = nullptr);

    // When there is no settings file yet, writes one with the port number and
    // baud rate in memory and the given language; the settings in memory do not
    // change. Returns false only when writing failed.
    bool CreateDefaultSettings(const QString& firstLanguage, QString* error = nullptr) const;

    // Writes the settings in memory, replacing the old file atomically.
    bool SaveSettings(QString* error = nullptr) const;

    // The bytes of the settings file for the settings in memory.
    QByteArray FileBytes() const;
    static QByteArray FileBytes(int portNum, int baudRate, const QString& language,
                                const QString& device, const QByteArray& codePage,
                                const QRect& windowGeometry = QRect(),
                                const QString& historyLocation = QString(),
                                bool recordHistory = true);

private:
    QString m_programFolder;
    QString m_userConfigFolder;
    int m_portNum = kDefaultPortNum;
    int m_baudRate = kBusBaudRate;
    QString m_language = QStringLiteral("ENU");
    QString m_device;
    QByteArray m_codePage;
    QRect m_windowGeometry;
    QString m_historyLocation;
    bool m_recordHistory = true;
};

// Start-up, first step: creates the settings file when there is none, choosing
// the first language from the locale's abbreviated language name.
bool CreateDefaultSettings(const Settings& settings,
                           const QString& localeAbbreviation = LocaleLanguageAbbreviation(),
                           const QStringList& languageFolders = ProgramDataFolders());

// Start-up, second step: when a settings file exists, reads it, makes its
// language current and loads that language's texts. Without a settings file
// nothing is read and the texts keep their defaults.
Settings::ReadResult LoadSettings(Settings& settings, LanguageTexts& texts = CurrentLanguageTexts(),
                                  const QStringList& languageFolders = ProgramDataFolders());

// The application title: ApplicationTitle, " - ", then the device file's full
// path or, without one, APP_UnNamed ("KV450-Config - UnNamed").
QString ApplicationTitleText(const QString& deviceFileName,
                             const LanguageTexts& texts = CurrentLanguageTexts());
