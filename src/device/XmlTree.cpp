/*
 * Parses an XML document into an owned tree of XmlElement nodes, each with a name, attributes and
 * children, and offers lookups by child name and attribute name. Bytes with a UTF-8 or UTF-16
 * mark, or that look like unmarked UTF-16, are decoded first; other bytes go to the parser
 * unchanged. Size and shape bounds are checked before parsing and encoding problems after it, and
 * any problem found becomes an invalid-file error.
 */
#include "device/XmlTree.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include "device/DeviceFileError.h"
#include "lang/BoundedInput.h"

const XmlElement* XmlElement::Child(const QString& childName) const {
    // Returns the first child of that name, compared case-sensitively; later duplicates are
    // ignored.
    for (const auto& child : children) {
        if (child->name == childName)
            return child.get();
    }
    return nullptr;
}

const XmlElement* XmlElement::OnlyChild(const QString& childName) const {
    const XmlElement* found = nullptr;
    // Scans every child so that a second match is caught and refused; no match gives null.
    for (const auto& child : children) {
        if (child->name != childName)
            continue;
        if (found)
            throw DeviceFileError::InvalidFile(
                QStringLiteral("more than one <%1> element").arg(childName));
        found = child.get();
    }
    return found;
}

bool XmlElement::HasAttribute(const QString& attrName) const {
    // Linear search in document order; a duplicate key returns its first value.
    for (const auto& [key, value] : attributes) {
        if (key == attrName)
            return true;
    }
    return false;
}

QString XmlElement::Attribute(const QString& attrName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attrName)
            return value;
    }
    // A missing attribute and an empty one both give an empty string; HasAttribute tells them
    // apart.
    return {};
}

namespace {

constexpr size_t kMaxDepth = kMaxXmlDepth;

enum class Bom { None, Utf8, Utf16Le, Utf16Be, Utf16LeNoBom, Utf16BeNoBom };

Bom DetectBom(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Bom::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Bom::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Bom::Utf16Be;
    // UTF-16 without a byte-order mark: the document starts with an ASCII character ('<' or
    // white space), so one of its first two bytes is zero.
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
        return Bom::Utf16LeNoBom;
    // Zero then non-zero reads as big-endian UTF-16, e.g. the bytes 00 3C for '<'.
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0)
        return Bom::Utf16BeNoBom;
    return Bom::None;
}

QString DecodeWithBom(const QByteArray& bytes, Bom bom) {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    // A UTF-8 mark is three bytes, a UTF-16 mark two, and unmarked UTF-16 skips nothing.
    qsizetype bomLength = 3;
    if (bom != Bom::Utf8) {
        const bool le = bom == Bom::Utf16Le || bom == Bom::Utf16LeNoBom;
        encoding = le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        bomLength = (bom == Bom::Utf16Le || bom == Bom::Utf16Be) ? 2 : 0;
        // UTF-16 comes in two-byte units, so an odd byte count means the file was cut off.
        if (bytes.size() % 2 != 0)
            throw DeviceFileError::InvalidFile(QStringLiteral("the UTF-16 text is truncated"));
    }
    // Stateless, so a sequence cut off at the end shows up in hasError instead of being held back
    // for more input.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(bomLength));
    if (decoder.hasError())
        throw DeviceFileError::InvalidFile(QStringLiteral("the text is not validly encoded"));
    return text;
}

template <class Input>
std::unique_ptr<XmlElement> Parse(const Input& input) {
    // The reader takes either the raw bytes and detects their encoding itself, or the decoded
    // QString.
    QXmlStreamReader reader(input);
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;  // the path from the document element to the current one
    while (!reader.atEnd()) {
        // Only element starts and ends build the tree; text, comments and processing instructions
        // are dropped.
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto element = std::make_unique<XmlElement>();
            element->name = reader.name().toString();
            const auto attrs = reader.attributes();
            element->attributes.reserve(attrs.size());
            for (const auto& attr : attrs)
                element->attributes.emplace_back(attr.qualifiedName().toString(),
                                                 attr.value().toString());
            // Our files are four levels deep; a far deeper document is not one of them, and
            // tearing down a very deep tree would exhaust the stack.
            if (open.size() >= kMaxDepth)
                throw DeviceFileError::InvalidFile(
                    QStringLiteral("elements nested more than %1 levels deep").arg(kMaxDepth));
            // The raw pointer is taken before the move; ownership goes to the parent or to root,
            // and the raw pointer only tracks the open path.
            XmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->children.push_back(std::move(element));
            open.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            // The guard keeps pop_back off an empty path.
            if (!open.empty())
                open.pop_back();
        }
    }
    // On an error the partial tree in root is destroyed when the exception leaves the function.
    if (reader.hasError()) {
        throw DeviceFileError::Plain(QStringLiteral("%1 (line %2, column %3)")
                                         .arg(reader.errorString())
                                         .arg(reader.lineNumber())
                                         .arg(reader.columnNumber()));
    }
    // Reached when the reader ended without an error yet met no element.
    if (!root)
        throw DeviceFileError::Plain(QStringLiteral("The document has no element"));
    return root;
}

void RefuseShapeProblem(const QString& problem) {
    // An empty problem text means the check passed.
    if (!problem.isEmpty())
        throw DeviceFileError::InvalidFile(problem);
}

}  // namespace

std::unique_ptr<XmlElement> ParseXmlDocument(const QByteArray& bytes, qsizetype maxElements) {
    const Bom bom = DetectBom(bytes);
    // The bounds before the parser runs; a NUL or a lone surrogate after it, so that text the
    // parser refuses anyway keeps the parser's message.
    if (bom == Bom::None) {
        // Unmarked bytes are checked and parsed as bytes, so the parser sees any encoding
        // declaration itself.
        RefuseShapeProblem(XmlShapeProblem(QByteArrayView(bytes), maxElements));
        auto root = Parse(bytes);
        RefuseShapeProblem(XmlEncodingProblem(QByteArrayView(bytes)));
        return root;
    }
    const QString text = DecodeWithBom(bytes, bom);
    RefuseShapeProblem(XmlShapeProblem(QStringView(text), maxElements));
    auto root = Parse(text);
    RefuseShapeProblem(XmlEncodingProblem(QStringView(text)));
    return root;
}
