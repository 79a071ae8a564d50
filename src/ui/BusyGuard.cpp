#include "ui/BusyGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace {

QPointer<QAbstractButton> g_reachable;

// Input for the one button left within reach. The native window gets it first: a mouse event
// there passes when it lands on the button (or ends a press begun on it), a key event when the
// button has the focus; the button itself gets whatever reaches it.
bool ForReachableButton(QObject* watched, QEvent* event) {
    QAbstractButton* button = g_reachable.data();
    if (button == nullptr || !button->isVisible() || !button->isEnabled())
        return false;
    if (watched == button)
        return true;
    const auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || window != button->window()->windowHandle())
        return false;
    if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
        const QPoint at = button->mapFromGlobal(mouse->globalPosition().toPoint());
        return button->rect().contains(at) || button->isDown();
    }
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
           QApplication::focusWidget() == button;
}

// Eats user input aimed at anything but a modal window (the boxes an
// operation shows must stay usable).
class InputEater : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()) || ForReachableButton(watched, event))
            return QObject::eventFilter(watched, event);
        // Input reaches the native window first and its widgets afterwards: both must pass
        // for the modal box, or the box cannot be answered and the operation never ends.
        QWindow* window = nullptr;
        if (auto* widget = qobject_cast<QWidget*>(watched))
            window = widget->window()->windowHandle();
        else
            window = qobject_cast<QWindow*>(watched);
        return !BelongsToBlockingWindow(window);
    }

private:
    // The modal window itself, a window inside it, or a popup opened from it (a combo box
    // list, a menu).
    static bool BelongsToBlockingWindow(const QWindow* window) {
        const QWindow* modal = QGuiApplication::modalWindow();
        if (modal == nullptr)
            return false;
        for (const QWindow* w = window; w != nullptr;
             w = w->transientParent() != nullptr ? w->transientParent() : w->parent()) {
            if (w == modal)
                return true;
        }
        return false;
    }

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
    if (--g_depth == 0 && g_eater) {
        if (qApp)
            qApp->removeEventFilter(g_eater.get());
        g_eater.reset();
    }
}

bool BusyGuard::Active() {
    return g_depth > 0;
}

ReachableWhileBusy::ReachableWhileBusy(QAbstractButton& button) {
    g_reachable = &button;
}

ReachableWhileBusy::~ReachableWhileBusy() {
    g_reachable.clear();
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
