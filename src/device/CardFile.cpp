/*
 * Writes and reads the access card file: a Root element holding one AccessControl element, with
 * the two master cards as its attributes and one element per card. Writing builds the text with
 * XmlLineWriter and stores it as UTF-16 LE with a BOM. Reading parses the bytes under an element
 * cap and then checks the tree's shape.
 */
#include "device/CardFile.h"

#include <QFile>
#include <QFileInfo>

#include "device/DeviceFileError.h"
#include "device/FileIo.h"
#include "device/XmlTree.h"
#include "device/XmlWriter.h"

QString CardFileText(const CardList& cards, const QString& mCardAdd, const QString& mCardDel) {
    XmlLineWriter w;
    w.Open(QStringLiteral("Root"));
    const XmlLineWriter::Attributes masters = {{QStringLiteral("MCard_Add"), mCardAdd},
                                               {QStringLiteral("MCard_Del"), mCardDel}};
    // With no cards, AccessControl is written as an empty element that still carries the masters,
    // so the inner Close runs only when the element was opened.
    if (w.OpenOrEmpty(QStringLiteral("AccessControl"), masters, !cards.empty())) {
        for (const CardItem& card : cards) {
            w.Empty(QStringLiteral("Access"), {{QStringLiteral("CardNo"), card.CardNo()},
                                               {QStringLiteral("UserCode"), card.UserCode()},
                                               {QStringLiteral("CardOwner"), card.CardOwner()}});
        }
        w.Close();
    }
    w.Close();
    return w.Text();
}

QByteArray CardFileBytes(const CardList& cards, const QString& mCardAdd, const QString& mCardDel) {
    return Utf16LeWithBom(CardFileText(cards, mCardAdd, mCardDel));
}

void SaveCardFile(const QString& fileName, const CardList& cards, const QString& mCardAdd,
                  const QString& mCardDel) {
    WriteFileAtomically(fileName, CardFileBytes(cards, mCardAdd, mCardDel));
}

CardList LoadCardFileBytes(const QByteArray& bytes, QString& mCardAdd, QString& mCardDel) {
    return LoadCardFileTree(*ParseXmlDocument(bytes, kCardFileMaxElements), mCardAdd, mCardDel);
}

CardList LoadCardFileTree(const XmlElement& root, QString& mCardAdd, QString& mCardDel) {
    if (root.name != QLatin1String("Root"))
        throw DeviceFileError::InvalidFile();
    const XmlElement* access = root.OnlyChild(QStringLiteral("AccessControl"));
    if (!access)
        throw DeviceFileError::InvalidFile();
    // The count is checked before reserve, so an oversized file never sizes the allocation.
    if (qsizetype(access->children.size()) > kMaxCardFileCards)
        throw DeviceFileError::InvalidFile(
            QStringLiteral("more than %1 cards").arg(kMaxCardFileCards));

    CardList cards;
    cards.reserve(access->children.size());
    // Every child element is a card, whatever its name; duplicates are kept in file order.
    for (const auto& child : access->children) {
        cards.emplace_back(child->Attribute(QStringLiteral("UserCode")),
                           child->Attribute(QStringLiteral("CardNo")),
                           child->Attribute(QStringLiteral("CardOwner")));
    }
    // The masters are assigned only after every check has passed, so a thrown error leaves the
    // caller's strings unchanged.
    mCardAdd = access->Attribute(QStringLiteral("MCard_Add"));
    mCardDel = access->Attribute(QStringLiteral("MCard_Del"));
    return cards;
}

CardList LoadCardFile(const QString& fileName, QString& mCardAdd, QString& mCardDel) {
    // A missing file is not an error: the list is empty and the master outputs stay as they were.
    if (!QFileInfo::exists(fileName))
        return {};
    return LoadCardFileBytes(ReadFileBytes(fileName), mCardAdd, mCardDel);
}
