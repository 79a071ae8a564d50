/*
 * Converts a DeviceState to and from a JSON object, and saves it to or loads it from a file.
 * StateToJson writes every field, using helpers for the parameters, cards and monitors.
 * StateFromJson reads into a copy of the given state through a Reader, which checks the kind and
 * range of each key that is present and keeps only the first complaint; the copy goes back to the
 * caller only when there was no complaint. SaveStateFile and LoadStateFile wrap these two with
 * QSaveFile and QFile, and load errors are prefixed with the path.
 */
#include "sim/StateJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

namespace {

// Reads typed values out of JSON objects, remembering the first problem.
class Reader {
public:
    bool Ok() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // Only the first message is kept. Later checks still run but cannot overwrite it, so the error
    // names the first bad key in reading order.
    void Fail(const QString& message) {
        if (m_error.isEmpty())
            m_error = message;
    }

    // A missing key leaves `out` as it was. Qt holds every JSON number as a double, so a whole
    // number is detected by comparing the value with its truncation: 5 passes, 2.5 fails, and the
    // text "5" fails because it is not a number. A rejected value never reaches `out`.
    void Int(const QJsonObject& o, const char* key, int min, int max, int& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        const double d = v.toDouble(-1e18);
        if (!v.isDouble() || d != double(qint64(d)) || d < min || d > max) {
            Fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(QLatin1String(key))
                     .arg(min)
                     .arg(max));
            return;
        }
        out = int(d);
    }
    void Bool(const QJsonObject& o, const char* key, bool& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isBool()) {
            Fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
            return;
        }
        out = v.toBool();
    }
    // The limit applies to the bytes that SimBytes produces, not to the number of characters in
    // the JSON string.
    void Text(const QJsonObject& o, const char* key, QByteArray& out, int maxBytes = 255) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isString()) {
            Fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
            return;
        }
        const QByteArray bytes = SimBytes(v.toString());
        if (bytes.size() > maxBytes) {
            Fail(QStringLiteral("\"%1\" is longer than %2 bytes")
                     .arg(QLatin1String(key))
                     .arg(maxBytes));
            return;
        }
        out = bytes;
    }
    // Only strings are accepted. A JSON number fails even if its digits are valid, and so does any
    // text for which SimParseCard returns a negative value.
    void Card(const QJsonObject& o, const char* key, qint64& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        const qint64 card = v.isString() ? SimParseCard(v.toString()) : -1;
        if (card < 0) {
            Fail(QStringLiteral("\"%1\" must be a card number of up to 8 digits, or \"\"")
                     .arg(QLatin1String(key)));
            return;
        }
        out = card;
    }

private:
    QString m_error;
};

// These keys must match the ones ParamsFromJson reads, or a saved file would not load back to the
// same values.
QJsonObject ParamsToJson(const StationParams& p) {
    return QJsonObject{{"MonTime", p.monTime},       {"CameraSwitchTime", p.cameraSwitchTime},
                       {"WaitTime", p.waitTime},     {"TalkTime", p.talkTime},
                       {"UnlockTime", p.unlockTime}, {"MonSpeak", p.monSpeak},
                       {"MonUnLock", p.monUnlock},   {"UnlockRelay", p.unlockRelay},
                       {"RingNum", p.ringNum}};
}

// A missing or non-object "params" arrives here as an empty object, so every parameter keeps its
// current value. Each key that is present is range checked; for example, UnlockTime 120 fails
// against 0..99.
void ParamsFromJson(Reader& r, const QJsonObject& o, StationParams& p) {
    r.Int(o, "MonTime", 0, 9999, p.monTime);
    r.Int(o, "CameraSwitchTime", 0, 9999, p.cameraSwitchTime);
    r.Int(o, "WaitTime", 0, 9999, p.waitTime);
    r.Int(o, "TalkTime", 0, 9999, p.talkTime);
    r.Int(o, "UnlockTime", 0, 99, p.unlockTime);
    r.Int(o, "MonSpeak", 0, 9, p.monSpeak);
    r.Int(o, "MonUnLock", 0, 9, p.monUnlock);
    r.Int(o, "UnlockRelay", 0, 9, p.unlockRelay);
    r.Int(o, "RingNum", 0, 9, p.ringNum);
}

// Empty slots are left out. Each written entry carries its slot index and a deleted flag, so
// CardsFromJson can put it back in the same slot, deleted slots included.
QJsonArray CardsToJson(const DeviceState& s) {
    QJsonArray cards;
    for (size_t i = 0; i < s.cardSlots.size(); ++i) {
        const SimCardSlot& slot = s.cardSlots[i];
        if (slot.kind == SimCardSlot::Kind::Empty)
            continue;
        cards.append(QJsonObject{{"slot", int(i)},
                                 {"card", SimCardText(slot.cardNo)},
                                 {"userCode", slot.userCode},
                                 {"deleted", slot.kind == SimCardSlot::Kind::Deleted}});
    }
    return cards;
}

// ClearCards runs before any entry is read, even for an empty array. An entry with a "slot" is
// written straight into that slot; a later entry for the same slot overwrites it, and only these
// entries honour "deleted". An entry without a slot goes through AddCard, and a false result from
// it is reported as too many cards. Reading stops at the first error.
void CardsFromJson(Reader& r, const QJsonArray& cards, DeviceState& s) {
    s.ClearCards();
    for (const QJsonValue& v : cards) {
        // An entry that is not an object becomes an empty object, so it fails for having no card.
        const QJsonObject o = v.toObject();
        qint64 card = -1;
        int userCode = 0;
        int slot = -1;
        bool deleted = false;
        r.Card(o, "card", card);
        r.Int(o, "userCode", kNoFlatUserCode, kLastUserCode, userCode);
        r.Int(o, "slot", 0, DeviceState::kCardSlots - 1, slot);
        r.Bool(o, "deleted", deleted);
        if (card < 0 || card == DeviceState::kNoCard) {
            r.Fail(QStringLiteral("every entry of \"cards\" needs a \"card\" number"));
        }
        if (!r.Ok())
            return;
        if (slot < 0) {
            if (!s.AddCard(card, userCode))
                r.Fail(QStringLiteral("more than 1000 cards"));
            continue;
        }
        s.cardSlots[size_t(slot)] = SimCardSlot{
            deleted ? SimCardSlot::Kind::Deleted : SimCardSlot::Kind::Card, card, userCode};
    }
}

// The position in this table is the SimMonitorAnswer value. The writer indexes the table with
// int(answer), and the reader turns the found position back into the enum, so the order here must
// follow the enum.
const char* const kMonitorAnswers[] = {"normal", "garbled", "silent"};

QJsonArray MonitorsToJson(const DeviceState& s) {
    QJsonArray monitors;
    for (int a = 1; a <= DeviceState::kMonitors; ++a) {
        const SimMonitor& m = s.Monitor(a);
        monitors.append(QJsonObject{{"address", a},
                                    {"online", m.online},
                                    {"standbyReading", m.standbyReading},
                                    {"workReading", m.workReading},
                                    {"answer", kMonitorAnswers[int(m.answer)]}});
    }
    return monitors;
}

// The address defaults to the entry's position plus one, so an array in order needs no addresses:
// the third entry without one goes to monitor 3. An explicit address lets entries come in any
// order or skip monitors, and monitors that are not named keep their values.
void MonitorsFromJson(Reader& r, const QJsonArray& monitors, DeviceState& s) {
    for (qsizetype i = 0; i < monitors.size() && r.Ok(); ++i) {
        const QJsonObject o = monitors.at(i).toObject();
        int address = int(i) + 1;
        r.Int(o, "address", 1, DeviceState::kMonitors, address);
        if (!r.Ok())
            return;
        SimMonitor& m = s.Monitor(address);
        r.Bool(o, "online", m.online);
        r.Int(o, "standbyReading", 0, 1023, m.standbyReading);
        r.Int(o, "workReading", 0, 1023, m.workReading);
        const QJsonValue answer = o.value(QLatin1String("answer"));
        if (!answer.isUndefined()) {
            // An answer that is not a string becomes empty text, which matches no table entry and
            // so fails.
            const QString text = answer.toString();
            const auto* found =
                std::find_if(std::begin(kMonitorAnswers), std::end(kMonitorAnswers),
                             [&](const char* a) { return text == QLatin1String(a); });
            if (found == std::end(kMonitorAnswers))
                r.Fail(QStringLiteral("\"answer\" must be \"normal\", \"garbled\" or \"silent\""));
            else
                m.answer = SimMonitorAnswer(found - std::begin(kMonitorAnswers));
        }
    }
}

}  // namespace

// paramVersion is written as one character and the button map as upper-case hexadecimal. Card
// numbers go through SimCardText and the other byte fields through SimText.
QJsonObject StateToJson(const DeviceState& s) {
    QJsonArray names;
    for (const QByteArray& name : s.names) {
        names.append(SimText(name));
    }
    return QJsonObject{
        {"paramVersion", QString(QLatin1Char(s.paramVersion))},
        {"params", ParamsToJson(s.params)},
        {"hardwareVersion", SimText(s.hardwareVersion)},
        {"softwareVersion", SimText(s.softwareVersion)},
        {"model", SimText(s.model)},
        {"serial", SimText(s.serial)},
        {"standbyReading", s.standbyReading},
        {"workReading", s.workReading},
        {"projectName", SimText(s.projectName)},
        {"deviceName", SimText(s.deviceName)},
        {"panelString", SimText(s.panelString)},
        {"buttonMap", QString::fromLatin1(s.buttonMap.toHex().toUpper())},
        {"names", names},
        {"updateAllCount", s.updateAllCount},
        {"haveAccess", s.haveAccess},
        {"cards", CardsToJson(s)},
        {"masterCardAdd", SimCardText(s.masterCardAdd)},
        {"masterCardDel", SimCardText(s.masterCardDel)},
        {"swipedCard", SimCardText(s.swipedCard)},
        {"monitors", MonitorsToJson(s)},
        {"tracing", s.tracing},
    };
}

// Everything is read into the copy `s`, and `state` is assigned only when no check has failed, so
// bad input leaves the caller's state unchanged. Keys are checked in the order below, and that
// order decides which problem the message names when several are wrong.
bool StateFromJson(const QJsonObject& json, DeviceState& state, QString* error) {
    DeviceState s = state;
    Reader r;
    if (json.contains(QLatin1String("paramVersion"))) {
        // A value that is not a string reads as empty and fails like any text other than "0" or
        // "1". An accepted value is stored as its single character.
        const QString v = json.value(QLatin1String("paramVersion")).toString();
        if (v != QLatin1String("0") && v != QLatin1String("1")) {
            r.Fail(QStringLiteral("\"paramVersion\" must be \"0\" or \"1\""));
        } else {
            s.paramVersion = v.at(0).toLatin1();
        }
    }
    ParamsFromJson(r, json.value(QLatin1String("params")).toObject(), s.params);
    r.Text(json, "hardwareVersion", s.hardwareVersion, 15);
    r.Text(json, "softwareVersion", s.softwareVersion, 8);
    r.Text(json, "model", s.model, 10);
    r.Text(json, "serial", s.serial, 10);
    r.Int(json, "standbyReading", 0, 1023, s.standbyReading);
    r.Int(json, "workReading", 0, 1023, s.workReading);
    r.Text(json, "projectName", s.projectName, 20);
    r.Text(json, "deviceName", s.deviceName, 20);
    r.Text(json, "panelString", s.panelString, 40);
    if (json.contains(QLatin1String("buttonMap"))) {
        const QByteArray map =
            QByteArray::fromHex(json.value(QLatin1String("buttonMap")).toString().toLatin1());
        // The decoded length must equal DeviceState::kMapBytes exactly; a shorter or longer map is
        // refused.
        if (map.size() != DeviceState::kMapBytes) {
            r.Fail(QStringLiteral("\"buttonMap\" must be 34 bytes in hexadecimal"));
        } else {
            s.buttonMap = map;
        }
    }
    if (json.contains(QLatin1String("names"))) {
        const QJsonArray names = json.value(QLatin1String("names")).toArray();
        if (names.size() > DeviceState::kNameEntries) {
            r.Fail(QStringLiteral("\"names\" holds at most 32 entries"));
        }
        // Entries fill s.names from index 0. Name entries past the end of the array keep their
        // current values, and the loop stops at the first error.
        for (qsizetype i = 0; i < names.size() && r.Ok(); ++i) {
            const QByteArray name = SimBytes(names.at(i).toString());
            if (name.size() > 20)
                r.Fail(QStringLiteral("a name entry is longer than 20 bytes"));
            s.names[size_t(i)] = name;
        }
    }
    // 1 << 30 is 1073741824, the largest count accepted.
    r.Int(json, "updateAllCount", 0, 1 << 30, s.updateAllCount);
    r.Bool(json, "haveAccess", s.haveAccess);
    if (json.contains(QLatin1String("cards"))) {
        CardsFromJson(r, json.value(QLatin1String("cards")).toArray(), s);
    }
    r.Card(json, "masterCardAdd", s.masterCardAdd);
    r.Card(json, "masterCardDel", s.masterCardDel);
    r.Card(json, "swipedCard", s.swipedCard);
    if (json.contains(QLatin1String("monitors"))) {
        MonitorsFromJson(r, json.value(QLatin1String("monitors")).toArray(), s);
    }
    r.Bool(json, "tracing", s.tracing);
    if (!r.Ok()) {
        if (error)
            *error = r.Error();
        return false;
    }
    state = s;
    return true;
}

// QSaveFile writes to a temporary file and replaces `path` only in commit(), so on any failure
// before that the existing file stays as it was.
bool SaveStateFile(const DeviceState& state, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = QJsonDocument(StateToJson(state)).toJson(QJsonDocument::Indented);
    // commit() alone does not notice a write that stopped part-way: check before replacing.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// `state` should already hold the base values, because keys absent from the file keep them. On any
// failure it is left unchanged, since StateFromJson assigns only on success.
bool LoadStateFile(const QString& path, DeviceState& state, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Valid JSON whose top level is not an object is refused as well.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) {
            *error =
                QStringLiteral("%1: not a JSON object (%2)").arg(path, parseError.errorString());
        }
        return false;
    }
    QString why;
    if (!StateFromJson(doc.object(), state, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}
