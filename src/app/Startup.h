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
    QString error;          // a command line that cannot be used
};

StartOptions ParseStartOptions(const QStringList& arguments);
QString StartUsage();

// Runs the window until it closes; returns the process exit code.
int RunConfigTool(int& argc, char** argv);
