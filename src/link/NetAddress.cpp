#include "link/NetAddress.h"

namespace {

const QString kTcpScheme = QStringLiteral("tcp://");
const QString kRfc2217Scheme = QStringLiteral("rfc2217://");

// Every parse error passes through here: the message names the trimmed input, and a null error
// pointer just yields the empty result.
std::optional<NetAddress> Fail(QString* error, const QString& path, const QString& why) {
    if (error != nullptr) {
        *error = QStringLiteral("%1: %2").arg(path, why);
    }
    return std::nullopt;
}

}  // namespace

QString NetAddress::Text() const {
    const QString scheme = kind == Kind::RawTcp ? kTcpScheme : kRfc2217Scheme;
    // A host containing ':' can only be IPv6, so it is bracketed again and the text parses back to
    // the same address.
    const QString name =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return scheme + name + QLatin1Char(':') + QString::number(port);
}

bool IsNetworkPortPath(const QString& path) {
    const QString trimmed = path.trimmed();
    return trimmed.startsWith(kTcpScheme, Qt::CaseInsensitive) ||
           trimmed.startsWith(kRfc2217Scheme, Qt::CaseInsensitive);
}

std::optional<NetAddress> ParseNetAddress(const QString& path, QString* error) {
    const QString text = path.trimmed();
    NetAddress address;
    QString rest;
    if (text.startsWith(kTcpScheme, Qt::CaseInsensitive)) {
        address.kind = NetAddress::Kind::RawTcp;
        rest = text.mid(kTcpScheme.size());
    } else if (text.startsWith(kRfc2217Scheme, Qt::CaseInsensitive)) {
        address.kind = NetAddress::Kind::Rfc2217;
        rest = text.mid(kRfc2217Scheme.size());
    } else {
        return Fail(error, text, QStringLiteral("not a network address (tcp:// or rfc2217://)"));
    }
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    qsizetype colon = -1;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= rest.size() || rest.at(close + 1) != QLatin1Char(':')) {
            return Fail(error, text, QStringLiteral("write an IPv6 address as [ADDRESS]:PORT"));
        }
        address.host = rest.mid(1, close - 1);
        colon = close + 1;
    } else {
        // Without brackets, the last ':' starts the port; a host that still contains ':' is an
        // unbracketed IPv6 address and is refused.
        colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            return Fail(error, text, QStringLiteral("the port number is missing (HOST:PORT)"));
        }
        address.host = rest.left(colon);
        if (address.host.contains(QLatin1Char(':'))) {
            return Fail(error, text, QStringLiteral("write an IPv6 address as [ADDRESS]:PORT"));
        }
    }
    if (address.host.isEmpty() || address.host.contains(QLatin1Char('/')) ||
        address.host.contains(QLatin1Char(' '))) {
        return Fail(error, text, QStringLiteral("the host name is missing or malformed"));
    }
    bool ok = false;
    const QString portText = rest.mid(colon + 1);
    const uint port = portText.toUInt(&ok);
    if (!ok || port < 1 || port > 65535 || !portText.at(0).isDigit()) {
        return Fail(error, text, QStringLiteral("the port must be a number from 1 to 65535"));
    }
    address.port = quint16(port);
    return address;
}
