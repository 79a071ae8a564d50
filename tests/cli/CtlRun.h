#pragma once
// kv450ctl run as a program by the tests: started with its arguments, and how it ended (exit
// code, standard output and standard error).

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "support/QStringPrint.h"

struct CtlRun {
    int exitCode = -1;  // -1: did not finish in time; -2: crashed
    QString out;
    QString err;
};

// `args` with the port option in front.
inline QStringList OnPort(const QString& port, const QStringList& args) {
    return QStringList{QStringLiteral("--port"), port} + args;
}

// Starts kv450ctl in `process`; the caller waits for it.
inline void StartCtl(QProcess& process, const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KV450CTL_PATH), args);
}

// How a kv450ctl that has finished ended; `outBefore` is what was read of its standard output
// while it ran.
inline CtlRun Finished(QProcess& process, const QString& outBefore = {}) {
    CtlRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = outBefore + QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs kv450ctl to its end (a minute at the most).
inline CtlRun Ctl(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    StartCtl(process, args, env);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return Finished(process);
}
