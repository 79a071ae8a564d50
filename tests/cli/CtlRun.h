#pragma once
// kv450ctl run as a program by the tests: its exit code, standard output and standard error.

#include <QProcess>
#include <QString>
#include <QStringList>

struct CtlRun {
    int exitCode = -1;  // -1: did not finish within a minute; -2: crashed
    QString out;
    QString err;
};

inline CtlRun Ctl(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KV450CTL_PATH), args);
    CtlRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
