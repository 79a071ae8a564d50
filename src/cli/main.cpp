// kv450ctl, the command-line tool of the KV450 configuration tool.

#include <QCoreApplication>

#include "CliCommand.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv450ctl"));
    return RunCli(QCoreApplication::arguments().mid(1));
}
