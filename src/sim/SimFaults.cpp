/*
 * Turns a fault name and its argument, as typed on the simulator's standard input, into a change
 * to one SimFaults field, and lists those names for help text. ApplyNamedFault lowercases the
 * name, picks the field, and hands the argument to a small parser from the anonymous namespace.
 * Each parser writes through its out-pointer only on success, so a rejected argument leaves the
 * field as it was. On any failure the function returns false and puts a message in *error when one
 * is given. An unknown name gets its own message and returns before the generic bad-argument text.
 */
#include "sim/SimFaults.h"

namespace {

// "on"/"off" style switch; an empty argument switches on.
bool ParseSwitch(const QString& arg, bool* value) {
    // The argument is trimmed and lowercased first, so " On " and "YES" are accepted. Any other
    // word, e.g. "2", returns false and leaves *value untouched.
    const QString a = arg.trimmed().toLower();
    if (a.isEmpty() || a == QLatin1String("on") || a == QLatin1String("1") ||
        a == QLatin1String("yes")) {
        *value = true;
        return true;
    }
    if (a == QLatin1String("off") || a == QLatin1String("0") || a == QLatin1String("no")) {
        *value = false;
        return true;
    }
    return false;
}

// Accepts a decimal integer from 0 to max inclusive. For example "-1", "abc" or max + 1 all fail,
// and *value keeps its old value.
bool ParseCount(const QString& arg, int max, int* value) {
    bool ok = false;
    const int v = arg.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > max) {
        return false;
    }
    *value = v;
    return true;
}

// "all", "off" or the hexadecimal code of a write command.
bool ParseKeepOld(const QString& arg, int* code) {
    const QString a = arg.trimmed().toLower();
    if (a == QLatin1String("all")) {
        *code = SimFaults::kKeepOldAllWrites;
        return true;
    }
    if (a == QLatin1String("off")) {
        *code = -1;
        return true;
    }
    bool hex = false;
    // Base 16 with no prefix, so "30" means 0x30 and "c3" means 0xC3. A valid hex number that is
    // not a write code, e.g. "31", is rejected. kKeepOldAllWrites (0x100) lies above every byte
    // code, so it cannot clash with a single code.
    const int value = a.toInt(&hex, 16);
    if (!hex || !SimFaults::IsWriteCode(value))
        return false;
    *code = value;
    return true;
}

}  // namespace

// KeepsOld and ParseKeepOld both go through this test. The range check makes 0xC3, 0xC4, 0xC5,
// 0xC6 and 0xC7 write codes, and 0xC2 and 0xC8 not.
bool SimFaults::IsWriteCode(int code) {
    return code == 0x30 || code == 0x33 || code == 0x35 || (code >= 0xC3 && code <= 0xC7);
}

bool ApplyNamedFault(SimFaults& faults, const QString& name, const QString& arg, QString* error) {
    const QString n = name.trimmed().toLower();
    bool ok = true;
    if (n == QLatin1String("clear") || n == QLatin1String("none")) {
        // Every field goes back to its default, keep-old and the hang-up fields included; the
        // argument is ignored.
        faults = SimFaults{};
    } else if (n == QLatin1String("no-ready")) {
        ok = ParseSwitch(arg, &faults.noReadyByte);
    } else if (n == QLatin1String("refuse-ack")) {
        ok = ParseSwitch(arg, &faults.refuseAck);
    } else if (n == QLatin1String("drop-acks")) {
        ok = ParseCount(arg, 1000000, &faults.dropAcks);
    } else if (n == QLatin1String("no-reply")) {
        ok = ParseSwitch(arg, &faults.noReply);
    } else if (n == QLatin1String("bad-checksum")) {
        ok = ParseSwitch(arg, &faults.corruptChecksum);
    } else if (n == QLatin1String("noise")) {
        ok = ParseCount(arg, 200, &faults.noiseBytes);
    } else if (n == QLatin1String("reply-delay")) {
        ok = ParseCount(arg, 600000, &faults.replyDelayMs);
    } else if (n == QLatin1String("quiet-after")) {
        bool hex = false;
        // Parsed as hex like keep-old, but any byte value 0..0xFF is accepted, not only write
        // codes.
        const int code = arg.trimmed().toInt(&hex, 16);
        ok = hex && code >= 0 && code <= 0xFF;
        if (ok)
            faults.quietAfterCode = code;
    } else if (n == QLatin1String("hangup-on")) {
        // CODE [SKIP [MS]]: the line pulled at a request with CODE (hex) after SKIP such
        // requests went through, back after MS milliseconds (0 or none: stays down).
        const QStringList parts = arg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool hex = false;
        const int code = parts.value(0).toInt(&hex, 16);
        int skip = 0;
        int ms = 0;
        // Example: "hangup-on C5 2 3000" sets code 0xC5, skip 2 and 3000 ms; "hangup-on C5" leaves
        // skip and ms at 0. An empty argument fails the hex parse. More than three parts, or a bad
        // skip or ms, fails the whole fault, so no hang-up field changes.
        ok = hex && code >= 0 && code <= 0xFF && parts.size() <= 3 &&
             (parts.size() < 2 || ParseCount(parts.at(1), 1000000, &skip)) &&
             (parts.size() < 3 || ParseCount(parts.at(2), 600000, &ms));
        if (ok) {
            faults.hangUpOnCode = code;
            faults.hangUpSkip = skip;
            faults.hangUpForMs = ms;
        }
    } else if (n == QLatin1String("keep-old")) {
        ok = ParseKeepOld(arg, &faults.keepOldCode);
    } else if (n == QLatin1String("refuse-cards")) {
        // With no argument the result code is "0". Otherwise it takes exactly one printable ASCII
        // character other than "1", e.g. "3" or "x"; "12" or "1" is a bad argument. "off" in any
        // case empties the code.
        const QString a = arg.trimmed();
        if (a.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            faults.refusedCardCode.clear();
        } else if (a.isEmpty()) {
            faults.refusedCardCode = "0";
        } else if (a.size() == 1 && a.at(0).unicode() >= 0x20 && a.at(0).unicode() < 0x7F &&
                   a != QLatin1String("1")) {
            faults.refusedCardCode = a.toLatin1();
        } else {
            ok = false;
        }
    } else {
        if (error) {
            *error = QStringLiteral("unknown fault \"%1\"").arg(name);
        }
        return false;
    }
    // This message uses the lowercased name n, while the unknown-name message above keeps the name
    // as typed.
    if (!ok && error) {
        *error = QStringLiteral("bad argument \"%1\" for fault %2").arg(arg, n);
    }
    return ok;
}

QStringList NamedFaultHelp() {
    // Usage text is padded to a fixed column, and continuation lines start with spaces, so the
    // help prints as two columns.
    return {
        QStringLiteral("no-ready [on|off]      poll bytes get no ready byte"),
        QStringLiteral("refuse-ack [on|off]    command frames are acknowledged with \"1\""),
        QStringLiteral("drop-acks N            the next N command frames get no acknowledgement"),
        QStringLiteral("no-reply [on|off]      acknowledged, but no reply frame"),
        QStringLiteral("bad-checksum [on|off]  replies and trace frames carry a wrong checksum"),
        QStringLiteral("noise N                N junk bytes after every frame sent"),
        QStringLiteral("reply-delay MS         pause before each reply frame"),
        QStringLiteral("quiet-after CODE       stop answering after the request CODE (hex)"),
        QStringLiteral("hangup-on CODE [S [MS]] pull the line at the request CODE (hex) after S"),
        QStringLiteral("                       of them went through; back after MS ms (0: not)"),
        QStringLiteral(
            "refuse-cards [C|off]   card commands answer with result code C (default 0)"),
        QStringLiteral("keep-old CODE|all|off  write commands with CODE (hex: 30, 33, 35, C3..C7)"),
        QStringLiteral("                       or all of them are taken but change nothing"),
        QStringLiteral("clear                  no faults"),
    };
}
