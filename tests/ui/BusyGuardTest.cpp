// The busy guard: while an operation runs, input is held off (also nested), a box shown meanwhile
// can be answered, and the one button left within reach (Cancel) takes its click.

#include "support/WindowTestSupport.h"
#include "ui/BusyGuard.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

class BusyGuardTest : public WindowTest {};

// Input reaches the application's event filters as it does from the window
// system.
void Press(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(BusyGuardTest, DiscardsInputWhileActiveAndNests) {
    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    {
        BusyGuard outer;
        {
            BusyGuard inner;
            EXPECT_TRUE(BusyGuard::Active());
        }
        EXPECT_TRUE(BusyGuard::Active());
        Press(button);
        EXPECT_EQ(clicks, 0);
    }
    EXPECT_FALSE(BusyGuard::Active());
    Press(button);
    EXPECT_EQ(clicks, 1);
}

// A box shown while an operation runs (an error, the update question) must take
// the click that answers it. The click goes to the native window first, as it
// does from the window system.
TEST_F(BusyGuardTest, ModalBoxShownWhileBusyCanBeAnswered) {
    BusyGuard busy;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No);
    bool gaveUp = false;
    QTimer::singleShot(0, &box, [&box] {
        QWindow* window = box.windowHandle();
        QAbstractButton* no = box.button(QMessageBox::No);
        ASSERT_NE(window, nullptr);
        const QPointF at = no->mapTo(&box, QPointF(no->width() / 2.0, no->height() / 2.0));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
    });
    // Only a safety net so that a regression fails instead of hanging.
    QTimer::singleShot(10000, &box, [&] {
        gaveUp = true;
        box.done(-1);
    });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    EXPECT_FALSE(gaveUp);
}

// While an operation holds input off, a click reaches the one button left within reach and no
// other; once it is out of reach, it is held off like the rest.
TEST_F(BusyGuardTest, OnlyTheReachableButtonTakesInputWhileBusy) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* check = new QPushButton(QStringLiteral("Check"), &window);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    layout->addWidget(check);
    layout->addWidget(cancel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int checks = 0;
    int cancels = 0;
    QObject::connect(check, &QPushButton::clicked, [&] { ++checks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });

    {
        const BusyGuard busy;
        {
            const ReachableWhileBusy reachable(*cancel);
            QTest::mouseClick(check, Qt::LeftButton);
            QTest::mouseClick(cancel, Qt::LeftButton);
            EXPECT_EQ(checks, 0);
            EXPECT_EQ(cancels, 1);
        }
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(cancels, 1);
    }
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(checks, 1);
}

}  // namespace
