/*
 * Joins each type's caption and patterns as two entries, so two types give
 * caption|patterns|caption|patterns.
 */
#include "ui/FileTypes.h"

#include "lang/LanguageTexts.h"

#include <QStringList>

QString FileTypes(std::initializer_list<FileType> types) {
    QStringList parts;
    for (const FileType& type : types)
        parts << Lang(type.captionKey).replace(u'|', u'/') << QString::fromLatin1(type.patterns);
    return parts.join(u'|');
}
