#pragma once
// What the window shows, as texts, and which of them belong to another language: the language
// test compares every text on screen (captions, titles, entries, headers, cells, tool tips,
// menus, file dialogs) with the texts of the shipped language files. A text of another file
// that the language in force does not have too was left behind by a switch, or never came from
// the language texts.

#include "lang/LangDefaults.h"
#include "lang/LanguageFile.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QWidget>

namespace shown_texts {

// A text as the user reads it: mnemonics and line breaks gone, blanks single.
inline QString Plain(QString text) {
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(mnemonic, QStringLiteral("\\1"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

// The texts of one language file: the plain ones, and those with a number ("%d") as patterns.
struct LanguageTextSet {
    QSet<QString> plain;
    QMap<QString, QRegularExpression> numbered;  // the plain text with "%d" -> its pattern
};

inline void AddText(LanguageTextSet& set, const QString& shown) {
    const QString text = Plain(shown);
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1String("%d"))) {
        QString pattern = QRegularExpression::escape(text);
        pattern.replace(QLatin1String("%d"), QLatin1String("-?\\d+"));
        set.numbered.insert(text, QRegularExpression(QStringLiteral("^%1$").arg(pattern)));
    } else {
        set.plain.insert(text);
    }
}

inline LanguageTextSet TextsOfFile(const QString& path) {
    QFile file(path);
    LanguageTextSet set;
    if (!file.open(QIODevice::ReadOnly))
        return set;
    const LanguageLines lines = LanguageLines::FromBytes(file.readAll(), {});
    for (const QString& name : lines.Names())
        AddText(set, lines.Find(name).value_or(QString()));
    return set;
}

// The compiled-in texts: what shows where a text was never taken from a language file.
inline LanguageTextSet BuiltInTexts() {
    LanguageTextSet set;
    for (const LangEntry& entry : LangDefaults())
        AddText(set, QString::fromUtf8(entry.text));
    return set;
}

// Whether the language has the text, as it is or with numbers filled in.
inline bool Has(const LanguageTextSet& set, const QString& text) {
    if (set.plain.contains(text))
        return true;
    for (const QRegularExpression& pattern : set.numbered)
        if (pattern.match(text).hasMatch())
            return true;
    return false;
}

// The whole text and the parts a composed text is made of ("KV450-Config - Untitled",
// "Unlock Timing: 700 (1 - 99)", "User Code 01 - 32: Online 8, Offline 23", several lines),
// each also without its numbers.
inline QStringList Pieces(const QString& shown) {
    static const QRegularExpression joints(QStringLiteral(" - |[:;,]\\s"));
    static const QRegularExpression numbers(QStringLiteral("\\d+"));
    QStringList pieces;
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        pieces << Plain(line);
        for (const QString& part : line.split(joints, Qt::SkipEmptyParts)) {
            pieces << Plain(part);
            pieces << Plain(QString(part).remove(numbers));
        }
    }
    pieces << Plain(shown);
    pieces.removeAll(QString());
    pieces.removeDuplicates();
    return pieces;
}

}  // namespace shown_texts

// The name under which ShippedLanguageTexts keeps the compiled-in texts.
inline const QString kBuiltInTexts = QStringLiteral("built-in");

// The texts of every shipped language, by code, and the compiled-in ones.
inline QMap<QString, shown_texts::LanguageTextSet> ShippedLanguageTexts(const QString& folder,
                                                                        const QStringList& codes) {
    QMap<QString, shown_texts::LanguageTextSet> all{{kBuiltInTexts, shown_texts::BuiltInTexts()}};
    for (const QString& code : codes)
        all.insert(code, shown_texts::TextsOfFile(
                             QDir(folder).filePath(QStringLiteral("Language.") + code)));
    return all;
}

// The texts among `shown` (or their parts) that another language has and `code` has not, each
// with the languages it belongs to.
inline QStringList ForeignTexts(const QStringList& shown, const QString& code,
                                const QMap<QString, shown_texts::LanguageTextSet>& all) {
    using namespace shown_texts;
    QStringList foreign;
    const LanguageTextSet& own = all.value(code);
    for (const QString& text : shown) {
        for (const QString& piece : Pieces(text)) {
            if (Has(own, piece))
                continue;
            QStringList owners;
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                if (it.key() != code && Has(it.value(), piece))
                    owners << it.key();
            if (!owners.isEmpty())
                foreign << QStringLiteral("\"%1\" (%2)").arg(piece, owners.join(u','));
        }
    }
    foreign.removeDuplicates();
    return foreign;
}

// Every text the visible widgets of `root` show: captions, titles, entries of drop-down lists,
// tab captions, column headers, cells, tool tips.
inline QStringList ShownTexts(QWidget* root) {
    QStringList texts{root->windowTitle(), root->toolTip()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        else if (auto* grid = qobject_cast<QTableView*>(w)) {
            const QAbstractItemModel* model = grid->model();
            for (int column = 0; model && column < model->columnCount(); ++column) {
                texts << model->headerData(column, Qt::Horizontal).toString();
                for (int row = 0; row < model->rowCount(); ++row)
                    texts << model->index(row, column).data(Qt::DisplayRole).toString();
            }
        }
    }
    return texts;
}

// The menus of the menu bar: titles, entries and their tool tips.
inline QStringList MenuTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* action : actions) {
        if (!action->isVisible())
            continue;
        texts << action->text() << action->toolTip();
        if (QMenu* menu = action->menu())
            texts << menu->title() << MenuTexts(menu->actions());
    }
    return texts;
}

// The scripted prompter that also keeps what each file dialog shows: its title and the
// captions of its file types.
class FileDialogRecorder : public ScriptedPrompter {
public:
    QString OpenFileName(QWidget* owner, const FileDialogRequest& request) override {
        Note(request);
        return ScriptedPrompter::OpenFileName(owner, request);
    }
    QString SaveFileName(QWidget* owner, const FileDialogRequest& request) override {
        Note(request);
        return ScriptedPrompter::SaveFileName(owner, request);
    }
    QStringList dialogTexts;

private:
    void Note(const FileDialogRequest& request) {
        dialogTexts << request.title;
        const QStringList parts = request.filter.split(QLatin1Char('|'));
        for (qsizetype i = 0; i < parts.size(); i += 2)
            dialogTexts << parts.at(i);
    }
};
