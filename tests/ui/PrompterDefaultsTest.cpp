// The real prompter's boxes under the offscreen platform: the default answer each kind of
// question offers (Enter's answer), and a long message shown by its first lines with all of it
// in the box's scrollable details.

#include "support/QStringPrint.h"
#include "support/WindowTestSupport.h"
#include "ui/Prompter.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>


namespace {

// What the box that opened showed, read before it is answered with its default button.
struct BoxSeen {
    QString text;
    QString details;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

BoxSeen AnswerWithDefault(const std::function<void()>& ask) {
    BoxSeen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.defaultButton = box->standardButton(box->defaultButton());
        box->defaultButton()->click();  // what Enter does
    });
    QTimer::singleShot(10000, [] {  // safety net only
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    ask();
    return seen;
}

TEST(WidgetPrompter, EnterNeverErasesNorDiscards) {
    WindowTestApp();
    WidgetPrompter real;
    bool erased = true;
    const BoxSeen destructive = AnswerWithDefault(
        [&] { erased = real.ConfirmDestructive(QStringLiteral("All 312 cards will be deleted.")); });
    EXPECT_EQ(destructive.defaultButton, QMessageBox::No);
    EXPECT_FALSE(erased);

    YesNoCancel save = YesNoCancel::Yes;
    const BoxSeen question =
        AnswerWithDefault([&] { save = real.AskYesNoCancel(QStringLiteral("Save?")); });
    EXPECT_EQ(question.defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(save, YesNoCancel::Cancel);

    bool goOn = false;
    const BoxSeen harmless =
        AnswerWithDefault([&] { goOn = real.ConfirmYesNo(QStringLiteral("Read it?")); });
    EXPECT_EQ(harmless.defaultButton, QMessageBox::Yes);
    EXPECT_TRUE(goOn);
}

TEST(WidgetPrompter, ALongMessageShowsItsFirstLinesAndAllOfItInTheDetails) {
    WindowTestApp();
    QStringList lines{QStringLiteral("Invalid file")};
    for (int i = 2; i <= 22; ++i)
        lines << QStringLiteral("Line %1: Card No. length must be 8! (12)").arg(i);
    const QString message = lines.join(u'\n');
    WidgetPrompter real;
    const BoxSeen box = AnswerWithDefault([&] { real.ShowErrorBox(message); });
    EXPECT_EQ(box.details, message);
    const QStringList shown = box.text.split(u'\n');
    EXPECT_EQ(shown.size(), kBoxMaxLines);
    EXPECT_EQ(shown.first(), QStringLiteral("Invalid file"));
    EXPECT_EQ(shown.last(), QStringLiteral("\u2026"));

    // One line too long for a box is cut as well; a short message stays as it is.
    const QString wide(5000, u'x');
    EXPECT_EQ(SplitLongMessage(wide).text, QString(kBoxMaxChars, u'x') + QStringLiteral("\n\u2026"));
    EXPECT_EQ(SplitLongMessage(wide).details, wide);
    EXPECT_EQ(SplitLongMessage(QStringLiteral("Download success!")).text,
              QStringLiteral("Download success!"));
    EXPECT_TRUE(SplitLongMessage(QStringLiteral("Download success!")).details.isEmpty());
}

}  // namespace
