#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Bounds shared by every reader of this program's files (device, card, settings, language and
// name-list files), so that no file can make a reader slow or make it hold a huge document.
// Real files stay far below them: a device file is a few kilobytes, a card file of 1000 cards
// about 200 KiB.

// The largest file any reader takes; a larger one is refused before it is read.
inline constexpr qint64 kMaxInputFileBytes = 4 * 1024 * 1024;
// The most attributes on one element (the device file's Device element has 18). The parser's
// duplicate-attribute check takes time growing with the square of this number.
inline constexpr int kMaxXmlAttributes = 64;
// The deepest nesting of elements (our files are four levels deep).
inline constexpr int kMaxXmlDepth = 64;

// "larger than 4 MiB" for the limit given.
QString TooLargeDetail(qint64 maxBytes);

enum class BoundedRead { Ok, TooLarge, Failed };

// Reads at most `maxBytes` of a file: TooLarge, judged from the file's size before anything is
// read and again on what was read (the file may grow, or be no plain file); Failed with the
// system's message in `error` when the file cannot be opened or read.
BoundedRead ReadFileUpTo(const QString& fileName, qint64 maxBytes, QByteArray* bytes,
                         QString* error);

// What makes a document unfit for the XML parser before it sees it, empty when nothing does:
// a DOCTYPE that declares an entity (XmlEntityProblem), an element with more than
// kMaxXmlAttributes attributes, elements nested deeper than kMaxXmlDepth, or more than
// `maxElements` elements. The scan is linear and follows the markup only
// as far as needed to count (comments, processing instructions, CDATA sections and declarations are
// skipped); a document that is not well-formed is left to the parser to report.
QString XmlShapeProblem(QStringView text, qsizetype maxElements);
// The same for text in an encoding that keeps ASCII as it is (UTF-8, single-byte code pages).
QString XmlShapeProblem(QByteArrayView bytes, qsizetype maxElements);
// The files of this program use no entities. An internal entity whose text is markup, used many
// times, builds elements past every bound counted on the raw text (a few kilobytes that expand
// to millions of elements), so a document whose DOCTYPE declares any entity is refused:
// "the document declares the entity "m" ...". Only the prolog is read, up to the first element;
// nothing is expanded. Empty when no entity is declared (or the prolog is not well-formed: the
// parser reports that).
QString XmlEntityProblem(QStringView text);
QString XmlEntityProblem(QByteArrayView bytes);
// "the text is not validly encoded" for a NUL character or (in UTF-16 text) a lone surrogate,
// which the parser lets through (dropped, or shown as "?" later); empty otherwise.
QString XmlEncodingProblem(QStringView text);
QString XmlEncodingProblem(QByteArrayView bytes);
// Both checks for a document's bytes as a parser takes them: UTF-16 (with or without a
// byte-order mark) is decoded first, other text is scanned as it is.
QString XmlBytesShapeProblem(const QByteArray& bytes, qsizetype maxElements);
