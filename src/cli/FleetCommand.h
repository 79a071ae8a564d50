#pragma once
// kv450ctl fleet status|backup|check|drift SITES.json: one operation across every door station
// of a sites file (src/fleet), a line per station as it finishes and a summary line.

#include <QString>
#include <QStringList>

int RunFleetCommand(const QStringList& args);
QString FleetCommandHelp();
