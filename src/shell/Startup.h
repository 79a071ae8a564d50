#pragma once
// Program start: settings, language, splash, main window, and the optional
// simulated door station.

#include <QString>
#include <QStringList>
#include <optional>

struct StartOptions {
    bool simulate = false;  // --simulate: a door station in software
    QString port;           // --port PATH: this device instead of the settings
    bool help = false;
    bool version = false;
    QString error;  // a command line that cannot be used
};

StartOptions ParseStartOptions(const QStringList& arguments);
QString StartUsage();

class Settings;

// Start-up steps 2 and 3: creates the settings file when there is none
// (first language by the locale rule), then reads it and loads its language.
void PrepareSettings(Settings& settings, const QString& localeAbbreviation);

// Runs the window until it closes; returns the process exit code.
int RunConfigTool(int& argc, char** argv);
