/*
 * Builds an XML document as text, one element per line, and can encode it as UTF-16 little-endian
 * with a byte-order mark. XmlLineWriter keeps a stack of open element names. Open pushes a name,
 * Close pops it and writes the end tag, and Empty writes a self-closed element. The depth of that
 * stack sets each line's indentation. Attribute values pass through EscapeXmlAttribute. Text and
 * Utf16LeBytes throw while any element is still open, so each Open needs its Close before the
 * result is taken.
 */
#include "device/XmlWriter.h"

#include <QStringEncoder>
#include <stdexcept>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

XmlLineWriter::XmlLineWriter() {
    m_text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>") + kLineEnd;
}

// Writes the indentation, the name and the attributes but leaves the tag unterminated, so Open can
// add '>' and Empty can add '/>'. Indentation is two spaces per open element: at depth 2 the line
// starts "    <Name". Only the values are escaped; keys are written as given.
void XmlLineWriter::StartTag(const QString& name, const Attributes& attributes) {
    m_text += QString(m_open.size() * 2, QLatin1Char(' '));
    m_text += QLatin1Char('<');
    m_text += name;
    for (const auto& [key, value] : attributes) {
        m_text += QLatin1Char(' ');
        m_text += key;
        m_text += QStringLiteral("=\"");
        m_text += EscapeXmlAttribute(value);
        m_text += QLatin1Char('"');
    }
}

void XmlLineWriter::Open(const QString& name, const Attributes& attributes) {
    StartTag(name, attributes);
    m_text += QLatin1Char('>') + kLineEnd;
    // Pushed after the line is written, so the element's own line uses its parent's depth and its
    // children go one level deeper.
    m_open.push_back(name);
}

void XmlLineWriter::Close() {
    if (m_open.empty())
        throw std::logic_error("XmlLineWriter::Close without an open element");
    const QString name = m_open.back();
    // Popped before indenting, so the end tag lines up with its start tag.
    m_open.pop_back();
    m_text += QString(m_open.size() * 2, QLatin1Char(' '));
    m_text += QStringLiteral("</") + name + QLatin1Char('>') + kLineEnd;
}

void XmlLineWriter::Empty(const QString& name, const Attributes& attributes) {
    StartTag(name, attributes);
    m_text += QStringLiteral("/>") + kLineEnd;
}

bool XmlLineWriter::OpenOrEmpty(const QString& name, const Attributes& attributes,
                                bool hasChildren) {
    if (hasChildren)
        Open(name, attributes);
    else
        Empty(name, attributes);
    return hasChildren;
}

const QString& XmlLineWriter::Text() const {
    // Utf16LeBytes goes through here as well, so it throws in the same case.
    if (!m_open.empty())
        throw std::logic_error("XmlLineWriter: an element is still open");
    return m_text;
}

QByteArray XmlLineWriter::Utf16LeBytes() const {
    return Utf16LeWithBom(Text());
}

QByteArray Utf16LeWithBom(const QString& text) {
    // WriteBom puts the byte-order mark in front of the first encoded character.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QString EscapeXmlAttribute(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied as a whole before any other test, so characters outside
        // the BMP are kept. Only unpaired halves reach the forbidden test below.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += c;
            out += value.at(++i);
            continue;
        }
        switch (u) {
            case u'&':
                out += QStringLiteral("&amp;");
                continue;
            case u'<':
                out += QStringLiteral("&lt;");
                continue;
            case u'>':
                out += QStringLiteral("&gt;");
                continue;
            case u'"':
                out += QStringLiteral("&quot;");
                continue;
            case u'\t':
                out += QStringLiteral("&#9;");
                continue;
            case u'\n':
                out += QStringLiteral("&#10;");
                continue;
            case u'\r':
                out += QStringLiteral("&#13;");
                continue;
            default:
                break;
        }
        // Tab, LF and CR never get here because the switch has already handled them. U+0001
        // becomes '?', while "a<b" has already become "a&lt;b" above.
        const bool forbidden = u < 0x20 || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF;
        out += forbidden ? QLatin1Char('?') : c;
    }
    return out;
}
