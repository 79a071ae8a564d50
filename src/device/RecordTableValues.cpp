// Field declarations and the value conversions of the record table.
#include <QByteArray>
#include <QTime>

#include "device/RecordTable.h"

namespace {

// Sets kind, size and the required flag; every other member keeps FieldDef's defaults.
FieldDef MakeField(const QString& name, FieldKind kind, int size = 0, bool required = false) {
    FieldDef def;
    def.name = name;
    def.kind = kind;
    def.size = size;
    def.required = required;
    return def;
}

qint32 TextToInteger(const QString& text) {
    bool ok = false;
    // Surrounding white space is allowed and only base 10 is read; text outside the 32-bit range
    // also fails, because toInt then reports not ok.
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw DatasetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TextToFloat(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw DatasetError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TextToBoolean(const QString& text) {
    // Trimmed and lowered first, so " TRUE " gives true and "0" gives false; any other text
    // throws.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    throw DatasetError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QTime TextToTime(const QString& text) {
    // Formats go from most to least precise, so "08:30" fails the first two and parses as
    // 08:30:00.000.
    for (const char* format : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
        const QTime time = QTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    throw DatasetError(QStringLiteral("'%1' is not a valid time").arg(text));
}

bool IsTextVariant(const QVariant& value) {
    // Byte arrays count as text as well, so numeric, time and Boolean columns parse them as text.
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

}  // namespace

FieldDef TextField(const QString& name, int size, bool required) {
    return MakeField(name, FieldKind::WideText, size, required);
}
FieldDef NarrowTextField(const QString& name, int size) {
    return MakeField(name, FieldKind::NarrowText, size);
}
FieldDef IntegerField(const QString& name) {
    return MakeField(name, FieldKind::Integer);
}
FieldDef FloatField(const QString& name) {
    return MakeField(name, FieldKind::Float);
}
FieldDef TimeField(const QString& name) {
    return MakeField(name, FieldKind::Time);
}
FieldDef BooleanField(const QString& name) {
    return MakeField(name, FieldKind::Boolean);
}
FieldDef BytesField(const QString& name) {
    return MakeField(name, FieldKind::Bytes);
}

// what() returns the message as UTF-8.
DatasetError::DatasetError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString RecordTable::ValueToText(FieldKind kind, const QVariant& value) {
    // A null value shows as empty text for every kind.
    if (value.isNull())
        return {};
    switch (kind) {
        case FieldKind::WideText:
        case FieldKind::NarrowText:
            return value.toString();
        case FieldKind::Integer:
            return QString::number(value.toInt());
        case FieldKind::Float:
            // Fifteen significant digits, so 0.1 shows as "0.1" rather than its long binary
            // expansion.
            return QString::number(value.toDouble(), 'g', 15);
        case FieldKind::Time: {
            const QTime t = value.toTime();
            // Milliseconds appear only when non-zero: 08:30:00.250 stays as it is, while
            // 08:30:00.000 shows as "08:30:00".
            return t.toString(t.msec() != 0 ? QStringLiteral("hh:mm:ss.zzz")
                                            : QStringLiteral("hh:mm:ss"));
        }
        case FieldKind::Boolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldKind::Bytes:
            // Bytes are read as UTF-8 text.
            return QString::fromUtf8(value.toByteArray());
    }
    return {};
}

QVariant RecordTable::CoerceValue(const FieldDef& def, const QVariant& value) {
    // Null or invalid input stores an empty value in any column.
    if (value.isNull() || !value.isValid())
        return {};
    const bool isText = IsTextVariant(value);
    // An empty text is an empty value for every column that does not hold text.
    if (!def.IsText() && def.kind != FieldKind::Bytes && isText && value.toString().isEmpty())
        return {};
    switch (def.kind) {
        case FieldKind::WideText:
        case FieldKind::NarrowText: {
            // Doubles are written with 15 significant digits, as ValueToText does, and the text is
            // then cut to the field's maximum length.
            QString text = value.typeId() == QMetaType::Double
                               ? QString::number(value.toDouble(), 'g', 15)
                               : value.toString();
            if (text.size() > def.MaxLength())
                text.truncate(def.MaxLength());
            return text;
        }
        case FieldKind::Integer:
            if (isText)
                return TextToInteger(value.toString());
            // A non-text value must convert to a 32-bit integer, or the field refuses it.
            if (!value.canConvert<qint32>())
                throw DatasetError(
                    QStringLiteral("Field '%1' takes an integer value").arg(def.name));
            return QVariant(value.toInt());
        case FieldKind::Float:
            if (isText)
                return TextToFloat(value.toString());
            if (!value.canConvert<double>())
                throw DatasetError(QStringLiteral("Field '%1' takes a number").arg(def.name));
            return QVariant(value.toDouble());
        case FieldKind::Time:
            if (isText)
                return TextToTime(value.toString());
            // A date-time keeps only its time part; any other type that is not text and not a time
            // is refused.
            if (value.typeId() == QMetaType::QDateTime)
                return value.toDateTime().time();
            if (value.typeId() != QMetaType::QTime)
                throw DatasetError(QStringLiteral("Field '%1' takes a time").arg(def.name));
            return value;
        case FieldKind::Boolean:
            if (isText)
                return TextToBoolean(value.toString());
            // Other values take QVariant's Boolean conversion, e.g. integer 0 gives false and 2
            // gives true.
            return QVariant(value.toBool());
        case FieldKind::Bytes:
            // Strings are stored as their UTF-8 bytes, the encoding ValueToText reads back.
            return value.typeId() == QMetaType::QString ? QVariant(value.toString().toUtf8())
                                                        : QVariant(value.toByteArray());
    }
    return {};
}
