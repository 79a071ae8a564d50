#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Writes the layout of the device and card files: the declaration
// `<?xml version="1.0" encoding="Unicode"?>`, one element per line, two spaces of indentation
// per level, CR LF after every line, empty elements closed as `<Name .../>`.
class XmlLineWriter {
public:
    using Attributes = std::vector<std::pair<QString, QString>>;

    XmlLineWriter();

    // Opens an element that will have children.
    void Open(const QString& name, const Attributes& attributes = {});
    void Close();
    // An element without children.
    void Empty(const QString& name, const Attributes& attributes = {});
    // Opens an element when `hasChildren`, otherwise writes it empty; returns `hasChildren`.
    bool OpenOrEmpty(const QString& name, const Attributes& attributes, bool hasChildren);

    // The document text; every element must be closed.
    const QString& Text() const;
    // The document as UTF-16 little-endian with a byte-order mark.
    QByteArray Utf16LeBytes() const;

private:
    void StartTag(const QString& name, const Attributes& attributes);

    QString m_text;
    std::vector<QString> m_open;
};

// `text` as UTF-16 little-endian with a byte-order mark.
QByteArray Utf16LeWithBom(const QString& text);

// Escapes an attribute value for double quotes: & < > " and the white-space characters tab,
// CR and LF (so they survive attribute normalisation) become references; characters that XML
// 1.0 cannot carry at all (other control characters, unpaired surrogates, U+FFFE, U+FFFF)
// become '?'.
QString EscapeXmlAttribute(const QString& value);
