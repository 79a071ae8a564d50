/*
 * Guards file reading and XML parsing. ReadFileUpTo caps how many bytes enter memory, and the
 * Xml*Problem functions scan a document before the parser sees it. XmlBytesShapeProblem chooses
 * UTF-16 decoding or a byte-wise scan. It checks the encoding first, then runs the entity check on
 * the prolog, then the linear shape scan that counts elements, attributes and depth. The templates
 * At, StartsAt and After let one scan run over either a QStringView or a QByteArrayView. Each
 * check returns an English reason or an empty string, and the first non-empty reason is the one
 * returned.
 */
#include "lang/BoundedInput.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <type_traits>

QString TooLargeDetail(qint64 maxBytes) {
    // Whole MiB by integer division: 4 * 1024 * 1024 gives "larger than 4 MiB".
    return QStringLiteral("larger than %1 MiB").arg(maxBytes / (1024 * 1024));
}

BoundedRead ReadFileUpTo(const QString& fileName, qint64 maxBytes, QByteArray* bytes,
                         QString* error) {
    const QFileInfo info(fileName);
    // The size check applies only to plain files; for anything else the read loop below enforces
    // the limit.
    if (info.isFile() && info.size() > maxBytes)
        return BoundedRead::TooLarge;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
        return BoundedRead::Failed;
    }
    // In pieces: read(maxBytes + 1) would set aside the whole limit for every small file.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray read;
    // Reads until one byte past the limit at most. With maxBytes 100: a 101st byte ends the loop
    // and gives TooLarge; exactly 100 bytes are followed by an empty piece and give Ok.
    while (read.size() <= maxBytes) {
        // Each request asks for no more than what is left up to limit + 1.
        const QByteArray piece = file.read(std::min(kPiece, maxBytes + 1 - read.size()));
        if (file.error() != QFileDevice::NoError) {
            if (error != nullptr)
                *error = QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString());
            return BoundedRead::Failed;
        }
        // An empty piece with no error means the end of the file.
        if (piece.isEmpty())
            break;
        read += piece;
    }
    if (read.size() > maxBytes)
        return BoundedRead::TooLarge;
    *bytes = std::move(read);
    return BoundedRead::Ok;
}

namespace {

const QString kBrokenEncoding = QStringLiteral("the text is not validly encoded");

template <class View>
char16_t At(View text, qsizetype i) {
    if constexpr (std::is_same_v<View, QStringView>)
        return text[i].unicode();
    else
        return char16_t(static_cast<unsigned char>(text[i]));
}

template <class View>
bool StartsAt(View text, qsizetype i, const char* ascii) {
    for (qsizetype k = 0; ascii[k] != 0; ++k) {
        // A match that would run past the end of the text fails, so a prefix cut off at the end is
        // not found.
        if (i + k >= text.size() || At(text, i + k) != char16_t(ascii[k]))
            return false;
    }
    return true;
}

// The index just past `end` found from `from`, or the text's size when it does not come.
template <class View>
qsizetype After(View text, qsizetype from, const char* end) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (StartsAt(text, i, end))
            return i + qsizetype(std::strlen(end));
    }
    return text.size();
}

template <class View>
QString EncodingProblem(View text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A NUL is an encoding problem in either view. Surrogate pairing is checked only for
        // UTF-16 text, because a byte view holds no surrogates.
        const char16_t c = At(text, i);
        if (c == 0)
            return kBrokenEncoding;
        if constexpr (std::is_same_v<View, QStringView>) {
            if (QChar::isHighSurrogate(c)) {
                if (i + 1 >= text.size() || !QChar::isLowSurrogate(At(text, i + 1)))
                    return kBrokenEncoding;
                // Skips the low half of a valid pair.
                ++i;
            } else if (QChar::isLowSurrogate(c)) {
                return kBrokenEncoding;
            }
        }
    }
    return {};
}

template <class View>
QString ShapeProblem(View text, qsizetype maxElements) {
    qsizetype depth = 0;
    qsizetype elements = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Only '<' begins markup; text between tags is stepped over one unit at a time.
    while (i < size) {
        if (At(text, i) != u'<') {
            ++i;
            continue;
        }
        if (StartsAt(text, i, "<!--")) {
            // An unterminated comment, CDATA section or processing instruction runs to the end of
            // the text, which ends the scan.
            i = After(text, i + 4, "-->");
        } else if (StartsAt(text, i, "<![CDATA[")) {
            i = After(text, i + 9, "]]>");
        } else if (StartsAt(text, i, "<?")) {
            i = After(text, i + 2, "?>");
        } else if (StartsAt(text, i, "<!")) {
            // A declaration, perhaps with an internal subset in brackets holding quoted text.
            char16_t quote = 0;
            int brackets = 0;
            // Brackets are counted so that a '>' inside an internal subset does not end the
            // declaration; quoted text hides both brackets and '>'.
            for (++i; i < size; ++i) {
                const char16_t c = At(text, i);
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'[') {
                    ++brackets;
                } else if (c == u']') {
                    --brackets;
                } else if (c == u'>' && brackets <= 0) {
                    break;
                }
            }
            // Steps past the '>' that ended the declaration.
            ++i;
        } else if (StartsAt(text, i, "</")) {
            // End tags lower the depth without further checks; unbalanced tags may take it below
            // zero.
            --depth;
            i = After(text, i + 2, ">");
        } else {
            // A start tag: every attribute has one '=' outside the quoted values.
            if (++elements > maxElements)
                return QStringLiteral("more than %1 elements").arg(maxElements);
            qsizetype attributes = 0;
            char16_t quote = 0;
            char16_t last = 0;
            // Attributes are counted by '=' outside quotes: <a x="1=2" y='3'> counts 2.
            for (++i; i < size; ++i) {
                const char16_t c = At(text, i);
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++attributes > kMaxXmlAttributes)
                        return QStringLiteral("an element with more than %1 attributes")
                            .arg(kMaxXmlAttributes);
                } else if (c == u'>') {
                    break;
                }
                // Holds the character just before the closing '>', quoted or not, so "/" there
                // marks an empty-element tag.
                last = c;
            }
            ++i;
            // A self-closing tag adds no depth, since no end tag will take it back.
            if (last != u'/' && ++depth > kMaxXmlDepth)
                return QStringLiteral("elements nested more than %1 levels deep").arg(kMaxXmlDepth);
        }
    }
    return {};
}

// Reads the prolog up to the document element: the DTD token lists the entities declared.
QString EntityProblem(QXmlStreamReader& reader) {
    // Stops at the first start element or at the first error, so only the prolog is read.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid)
            break;
        // Names only the first entity declared.
        if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
            return QStringLiteral(
                       "the document declares the entity \"%1\" (the files of this program use "
                       "no entities)")
                .arg(reader.entityDeclarations().first().name());
    }
    return {};
}

}  // namespace

QString XmlEntityProblem(QStringView text) {
    // fromRawData wraps the view without copying; the view outlives the reader because both live
    // only inside this call.
    QXmlStreamReader reader(QString::fromRawData(text.data(), text.size()));
    return EntityProblem(reader);
}

QString XmlEntityProblem(QByteArrayView bytes) {
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return EntityProblem(reader);
}

QString XmlShapeProblem(QStringView text, qsizetype maxElements) {
    // Entities are checked first, so a document that declares one is refused before any counting.
    const QString entity = XmlEntityProblem(text);
    return entity.isEmpty() ? ShapeProblem(text, maxElements) : entity;
}

QString XmlShapeProblem(QByteArrayView bytes, qsizetype maxElements) {
    const QString entity = XmlEntityProblem(bytes);
    return entity.isEmpty() ? ShapeProblem(bytes, maxElements) : entity;
}

QString XmlEncodingProblem(QStringView text) {
    return EncodingProblem(text);
}

QString XmlEncodingProblem(QByteArrayView bytes) {
    return EncodingProblem(bytes);
}

QString XmlBytesShapeProblem(const QByteArray& bytes, qsizetype maxElements) {
    const auto startsWith = [&bytes](const char* prefix) { return bytes.startsWith(prefix); };
    bool utf16 = false;
    bool littleEndian = true;
    qsizetype skip = 0;
    // A byte-order mark decides the byte order and is skipped before decoding.
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        utf16 = true;
        littleEndian = bytes[0] == '\xFF';
        skip = 2;
    } else if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
        utf16 = true;
        littleEndian = bytes[1] == 0;
    }
    if (!utf16) {
        const QByteArrayView view(bytes);
        const QString problem = XmlEncodingProblem(view);
        return problem.isEmpty() ? XmlShapeProblem(view, maxElements) : problem;
    }
    // UTF-16 needs an even number of bytes.
    if (bytes.size() % 2 != 0)
        return QStringLiteral("the UTF-16 text is truncated");
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    // The stateless decoder reports an invalid sequence through hasError instead of keeping it for
    // a later call.
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError())
        return kBrokenEncoding;
    // The decoded text is still checked for NUL and lone surrogates.
    const QString problem = XmlEncodingProblem(QStringView(text));
    return problem.isEmpty() ? XmlShapeProblem(QStringView(text), maxElements) : problem;
}
