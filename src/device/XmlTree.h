#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// A parsed XML element: name, attributes in document order, child elements (text, comments
// and whitespace between elements are not kept).
struct XmlElement {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;

    // The first child element of that name, or nullptr.
    const XmlElement* Child(const QString& childName) const;
    // The child element of that name, or nullptr; throws DeviceFileError (APP_InvalidFile,
    // "more than one <Device> element") when there are more, which a reader taking the first
    // would ignore without a word.
    const XmlElement* OnlyChild(const QString& childName) const;
    bool HasAttribute(const QString& attrName) const;
    // The attribute's value, empty when missing.
    QString Attribute(const QString& attrName) const;
};

// Parses a whole document and returns its document element. Text with a UTF-16 or UTF-8
// byte-order mark, and UTF-16 text without one, is decoded here (so the declared encoding
// name, "Unicode" in our files, does not matter); other text goes to the parser as it is. Throws
// DeviceFileError with the parser's message when the text is not well-formed XML, with
// APP_InvalidFile when the UTF-16 text is truncated or its encoding broken (a NUL character or a
// lone surrogate included), and when the document has more elements than `maxElements`, an element
// with more attributes or a nesting deeper than the bounds in BoundedInput.h (checked before the
// parser sees the document).
inline constexpr qsizetype kDefaultMaxXmlElements = 256;
std::unique_ptr<XmlElement> ParseXmlDocument(const QByteArray& bytes,
                                             qsizetype maxElements = kDefaultMaxXmlElements);
