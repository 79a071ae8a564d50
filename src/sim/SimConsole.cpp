/*
 * Parses one line of the simulator's text console and carries it out on a SimulatedDoorStation,
 * returning a ConsoleResult of quit flag, success flag and message. The first word, lower-cased,
 * picks the command; the trimmed rest goes to small helpers that check it, then change the station
 * through UpdateState or its setters. Faults are copied, edited by ApplyNamedFault and set back
 * whole; fault hangup, return and baud go to the plain commands. ConsoleHelp lists the same
 * commands, with the fault help indented under "fault".
 */
#include "sim/SimConsole.h"

#include "sim/SimulatedDoorStation.h"
#include "sim/StateJson.h"

#include <QRegularExpression>

namespace {

// Success without quitting; the message defaults to "ok".
ConsoleResult Ok(const QString& message = QStringLiteral("ok")) {
    return {false, true, message};
}

ConsoleResult Fail(const QString& message) {
    return {false, false, message};
}

// "param NAME VALUE": one of the nine parameters by its name in the device file (any case).
ConsoleResult SetParam(SimulatedDoorStation& station, const QString& rest) {
    // Split on spaces only; the value is parsed only when there are exactly two words, e.g.
    // "MonTime 45".
    const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = parts.size() == 2;
    const int value = ok ? parts.at(1).toInt(&ok) : 0;
    // Every parameter gets the same 0 to 255 range here, whatever it means to the station.
    if (!ok || value < 0 || value > 255)
        return Fail(QStringLiteral("param needs a name and a value 0 to 255 (try help)"));
    const QString name = parts.at(0).toLower();
    // Both "cameraswitchtime" and "camswitchtime" set the same field.
    const std::pair<const char*, int StationParams::*> fields[] = {
        {"montime", &StationParams::monTime},
        {"cameraswitchtime", &StationParams::cameraSwitchTime},
        {"camswitchtime", &StationParams::cameraSwitchTime},
        {"waittime", &StationParams::waitTime},
        {"talktime", &StationParams::talkTime},
        {"unlocktime", &StationParams::unlockTime},
        {"monspeak", &StationParams::monSpeak},
        {"monunlock", &StationParams::monUnlock},
        {"unlockrelay", &StationParams::unlockRelay},
        {"ringnum", &StationParams::ringNum}};
    for (const auto& [word, field] : fields) {
        if (name == QLatin1String(word)) {
            station.UpdateState([&, field = field](DeviceState& st) { st.params.*field = value; });
            return Ok();
        }
    }
    return Fail(QStringLiteral("no parameter \"%1\" (MonTime, CameraSwitchTime, WaitTime, "
                               "TalkTime, UnlockTime, MonSpeak, MonUnLock, UnlockRelay, RingNum)")
                    .arg(parts.at(0)));
}

// "name N [TEXT]": the name-list entry of user code N as the station stores it ("[0102]Brown");
// no text removes it.
ConsoleResult SetName(SimulatedDoorStation& station, const QString& rest) {
    // The first space separates the code from the text; "name 3" alone stores an empty entry,
    // which removes it.
    const qsizetype gap = rest.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int code = (gap < 0 ? rest : rest.left(gap)).toInt(&ok);
    if (!ok || !IsUserCode(code))
        return Fail(QStringLiteral("name needs a user code 1 to 32 and the entry text"));
    // The limit is checked on the bus-code-page bytes, so it counts bytes, not characters.
    const QByteArray text = SimBytes(gap < 0 ? QString() : rest.mid(gap + 1).trimmed());
    if (text.size() > 20)
        return Fail(QStringLiteral("the station keeps at most 20 bytes of an entry"));
    station.UpdateState([&](DeviceState& st) { st.Name(code) = text; });
    return Ok();
}

// "project TEXT" and "block TEXT": the two tags.
ConsoleResult SetTag(SimulatedDoorStation& station, const QString& command, const QString& rest) {
    const QByteArray text = SimBytes(rest);
    if (text.size() > 20)
        return Fail(QStringLiteral("the station keeps at most 20 bytes of a tag"));
    const bool project = command == QLatin1String("project");
    // "block" sets deviceName; any other command passed here sets projectName.
    station.UpdateState([&](DeviceState& st) { (project ? st.projectName : st.deviceName) = text; });
    return Ok();
}

ConsoleResult LineFault(SimulatedDoorStation& station, const QString& name, const QString& arg) {
    if (name == QLatin1String("hangup")) {
        bool ok = true;
        // No argument gives 0 ms: the line stays down until "return".
        const int ms = arg.isEmpty() ? 0 : arg.toInt(&ok);
        if (!ok || ms < 0) {
            return Fail(QStringLiteral("hangup takes the milliseconds until the line returns"));
        }
        station.HangUp(std::chrono::milliseconds(ms));
        return Ok(ms > 0 ? QStringLiteral("line down for %1 ms").arg(ms)
                         : QStringLiteral("line down"));
    }
    // Any name other than "hangup" reconnects; both callers pass only "hangup" or "return".
    QString error;
    if (!station.Reconnect(&error)) {
        return Fail(QStringLiteral("reconnect failed: %1").arg(error));
    }
    return Ok(QStringLiteral("line up: %1 -> %2").arg(station.DevicePath(), station.PtyPath()));
}

QString KeepOldText(int code) {
    // The keep-old fault shows as "all", "off" when negative, or the command code in upper-case
    // hex, e.g. 0x33 gives "33".
    if (code == SimFaults::kKeepOldAllWrites)
        return QStringLiteral("all");
    return code < 0 ? QStringLiteral("off") : QString::number(code, 16).toUpper();
}

ConsoleResult Status(const SimulatedDoorStation& station) {
    // Local copies, so the whole line comes from one reading of state and faults.
    const DeviceState s = station.State();
    const SimFaults f = station.Faults();
    // Each arg call fills the lowest remaining placeholders in order; calls with two strings fill
    // two at once.
    return Ok(QStringLiteral("path %1 (%2), model %3, cards %4, tracing %5, baud %6, frames %7, "
                             "bytes in %8 out %9, faults: ready %10 ack %11 drop %12 reply %13 "
                             "checksum %14 noise %15 delay %16 cards \"%17\" keep-old %18")
                  .arg(station.DevicePath(), station.LineUp() ? station.PtyPath() : "down",
                       SimText(s.model))
                  .arg(s.CardCount())
                  .arg(s.tracing ? "on" : "off")
                  .arg(station.BaudRate())
                  .arg(station.ReceivedFrames().size())
                  .arg(station.BytesReceived())
                  .arg(station.BytesSent())
                  .arg(f.noReadyByte ? "none" : "ok", f.refuseAck ? "refused" : "ok")
                  .arg(f.dropAcks)
                  .arg(f.noReply ? "none" : "ok", f.corruptChecksum ? "bad" : "ok")
                  .arg(f.noiseBytes)
                  .arg(f.replyDelayMs)
                  .arg(QString::fromLatin1(f.refusedCardCode))
                  .arg(KeepOldText(f.keepOldCode)));
}

}  // namespace

ConsoleResult RunConsoleCommand(SimulatedDoorStation& station, const QString& line,
                                const QString& saveDefault) {
    const QString trimmed = line.trimmed();
    // Blank lines and lines starting with '#' succeed silently, so a script can carry comments.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
        return {false, true, QString()};
    }
    // The command ends at the first whitespace of any kind, tabs included; the helpers below split
    // on plain spaces.
    const qsizetype space = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString command = trimmed.left(space < 0 ? trimmed.size() : space).toLower();
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();

    if (command == QLatin1String("quit") || command == QLatin1String("exit")) {
        return {true, true, QString()};
    }
    if (command == QLatin1String("help")) {
        return Ok(ConsoleHelp().join(QLatin1Char('\n')));
    }
    if (command == QLatin1String("status")) {
        return Status(station);
    }
    if (command == QLatin1String("swipe")) {
        const qint64 card = SimParseCard(rest);
        // An empty text parses to kNoCard, not a negative value, so it needs its own check.
        if (rest.isEmpty() || card < 0) {
            return Fail(QStringLiteral("swipe needs a card number of up to 8 digits"));
        }
        station.Swipe(card);
        return Ok(QStringLiteral("swiped %1").arg(SimCardText(card)));
    }
    if (command == QLatin1String("model")) {
        if (rest.isEmpty()) {
            return Fail(QStringLiteral("model needs a text"));
        }
        // Any non-empty text is passed on; it is not checked against the 10 bytes the station
        // reports.
        station.SetModel(rest);
        return Ok();
    }
    if (command == QLatin1String("hangup") || command == QLatin1String("return")) {
        return LineFault(station, command, rest);
    }
    if (command == QLatin1String("param")) {
        return SetParam(station, rest);
    }
    if (command == QLatin1String("name")) {
        return SetName(station, rest);
    }
    if (command == QLatin1String("project") || command == QLatin1String("block")) {
        return SetTag(station, command, rest);
    }
    if (command == QLatin1String("baud")) {
        bool ok = false;
        // An empty argument fails to parse and is reported as an error.
        const int baud = rest.toInt(&ok);
        if (!ok || baud < 0) {
            return Fail(QStringLiteral("baud needs a rate (0: unpaced)"));
        }
        station.SetBaudRate(baud);
        return Ok();
    }
    if (command == QLatin1String("trace")) {
        station.InjectGeneratedTrace();
        return Ok();
    }
    if (command == QLatin1String("trace-interval")) {
        bool ok = false;
        const int ms = rest.toInt(&ok);
        if (!ok || ms < 0) {
            return Fail(QStringLiteral("trace-interval needs milliseconds (0: on request only)"));
        }
        station.SetTraceInterval(ms);
        return Ok();
    }
    if (command == QLatin1String("save")) {
        // Without a name, the default path is used (the --save file, per the help); with neither,
        // the command fails.
        const QString path = rest.isEmpty() ? saveDefault : rest;
        if (path.isEmpty()) {
            return Fail(QStringLiteral("save needs a file name"));
        }
        QString error;
        if (!SaveStateFile(station.State(), path, &error)) {
            return Fail(QStringLiteral("save failed: %1").arg(error));
        }
        return Ok(QStringLiteral("saved %1").arg(path));
    }
    if (command == QLatin1String("fault")) {
        const qsizetype gap = rest.indexOf(QLatin1Char(' '));
        const QString name = (gap < 0 ? rest : rest.left(gap)).toLower();
        const QString arg = gap < 0 ? QString() : rest.mid(gap + 1).trimmed();
        // Fault names are lower-cased before matching, like commands.
        if (name == QLatin1String("hangup") || name == QLatin1String("return")) {
            return LineFault(station, name, arg);
        }
        if (name == QLatin1String("baud")) {
            // Goes through the plain "baud" command so both paths share one check.
            return RunConsoleCommand(station, QStringLiteral("baud ") + arg, saveDefault);
        }
        // Edits a copy; if ApplyNamedFault fails, the station's faults are left unchanged.
        SimFaults faults = station.Faults();
        QString error;
        if (!ApplyNamedFault(faults, name, arg, &error)) {
            return Fail(error);
        }
        station.SetFaults(faults);
        return Ok();
    }
    // The reported command is the lower-cased first word.
    return Fail(QStringLiteral("unknown command \"%1\" (try help)").arg(command));
}

QStringList ConsoleHelp() {
    QStringList help{
        QStringLiteral("swipe CARD             a card (up to 8 digits) is held to the reader"),
        QStringLiteral("model TEXT             the model text the station reports"),
        QStringLiteral("param NAME VALUE       set a parameter (MonTime ... RingNum)"),
        QStringLiteral("name N [TEXT]          user code N's name entry, e.g. [0102]Brown (none: gone)"),
        QStringLiteral("project TEXT, block TEXT  the project and block name"),
        QStringLiteral("trace                  send one traced transfer (0x91) now"),
        QStringLiteral("trace-interval MS      traced transfers every MS while tracing (0: off)"),
        QStringLiteral("baud N                 pace every byte at N baud (0: unpaced)"),
        QStringLiteral(
            "hangup [MS] | return   pull the adapter / plug it back (same path); with MS"),
        QStringLiteral("                       the line returns by itself after MS milliseconds"),
        QStringLiteral("fault NAME [ARG]       set a fault:"),
    };
    // Fault help lines are indented under the "fault" line.
    for (const QString& line : NamedFaultHelp()) {
        help << QStringLiteral("    ") + line;
    }
    help << QStringLiteral("    hangup [MS] | return | baud N  (as above)")
         << QStringLiteral("status                 one line about the station")
         << QStringLiteral("save [FILE]            write the state as JSON")
         << QStringLiteral("quit                   stop (the state is saved when --save was given)")
         << QStringLiteral("help                   this text");
    return help;
}
