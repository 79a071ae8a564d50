/*
 * Blocks user input across the application while any BusyGuard lives, and switches the mouse
 * cursor for the lifetime of a WaitCursor or ArrowCursor. BusyGuards nest through a shared depth
 * counter: the first one installs a single input filter on the application, and the last one to be
 * destroyed removes and deletes it. The cursor guards push and pop Qt's override-cursor stack, so
 * they must be destroyed in the reverse order of their creation, or the wrong cursor is restored.
 */
#include "BusyGuard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>
#include <memory>

namespace {

// Eats user input aimed at anything but a modal window (the boxes an
// operation shows must stay usable).
class InputEater : public QObject {
public:
    // Returning true consumes the event. Input aimed at the active modal widget or any widget
    // inside it passes with false, so a box opened during the operation still works. Events that
    // are not user input go to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return QObject::eventFilter(watched, event);
        QWidget* modal = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (modal && widget && (widget == modal || modal->isAncestorOf(widget)))
            return false;
        return true;
    }

private:
    static bool IsUserInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            default:
                return false;
        }
    }
};

// Number of live BusyGuards. Only the first guard and the last one to end touch the filter; the
// guards in between only count.
int g_depth = 0;
std::unique_ptr<InputEater> g_eater;

}  // namespace

BusyGuard::BusyGuard() {
    if (g_depth++ == 0 && qApp) {
        g_eater = std::make_unique<InputEater>();
        qApp->installEventFilter(g_eater.get());
    }
}

BusyGuard::~BusyGuard() {
    // g_eater is tested because the first guard may have been built without a QApplication, and
    // then no filter was made.
    if (--g_depth == 0 && g_eater) {
        if (qApp)
            qApp->removeEventFilter(g_eater.get());
        g_eater.reset();
    }
}

bool BusyGuard::Active() {
    return g_depth > 0;
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

ArrowCursor::ArrowCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}
ArrowCursor::~ArrowCursor() {
    QApplication::restoreOverrideCursor();
}
