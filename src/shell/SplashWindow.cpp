/*
 * Builds and paints the frameless, always-on-top splash: a gradient with a border, then either the
 * picture file given by path or the built-in door-station picture, then the heading and loading
 * texts. The constructor centres it on the primary screen's free area and schedules a hide after
 * kTimeoutMs. showEvent starts the clock that Finish reads to keep the splash up for at least
 * kShortestShowMs.
 */
#include "shell/SplashWindow.h"

#include "lang/LanguageTexts.h"
#include "ui/StatusPictures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

SplashWindow::SplashWindow(const QString& splashFile)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashWindow");
    // Closing only hides the window; its lifetime stays with whoever owns it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    if (!splashFile.isEmpty() && QFileInfo::exists(splashFile)) {
        QPixmap loaded(splashFile);
        // A file that exists but does not load as an image leaves m_custom false, so the built-in
        // picture is used.
        if (!loaded.isNull()) {
            m_picture = loaded;
            m_custom = true;
        }
    }
    if (!m_custom)
        m_picture = DoorStationPicture(100);
    ApplyLanguage();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QTimer::singleShot(kTimeoutMs, this, &QWidget::hide);
}

void SplashWindow::ApplyLanguage() {
    m_heading = Lang("App_SplashAppName");
    m_loading = Lang("App_SplashLoading");
    update();
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shownFor.start();
}

void SplashWindow::mousePressEvent(QMouseEvent*) {
    hide();
}

void SplashWindow::Finish() {
    // A splash that was never shown has an invalid timer and counts as shown for the shortest time
    // already, so it hides at once.
    FinishAfter(m_shownFor.isValid() ? m_shownFor.elapsed() : kShortestShowMs);
}

void SplashWindow::FinishAfter(qint64 shownForMs) {
    // For example, after 400 ms on screen 1100 ms are left and the hide is scheduled for then;
    // after 2000 ms the result is negative and it hides now.
    const qint64 left = kShortestShowMs - shownForMs;
    if (left <= 0) {
        hide();
        return;
    }
    QTimer::singleShot(int(left), this, &QWidget::hide);
}

QPoint SplashWindow::PicturePos(QSize picture) {
    return {(kWidth - picture.width()) / 2, (kHeight - picture.height()) / 2};
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, kHeight);
    back.setColorAt(0, QColor(232, 240, 252));
    back.setColorAt(0.55, QColor(176, 200, 236));
    back.setColorAt(1, QColor(96, 130, 190));
    p.fillRect(rect(), back);
    p.setPen(QColor(70, 95, 140));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    if (m_custom) {
        p.drawPixmap(PicturePos(m_picture.size()), m_picture);
    } else {
        // The built-in picture sits high so the texts below stay clear.
        p.drawPixmap((kWidth - m_picture.width()) / 2, 10, m_picture);
    }

    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    p.setFont(headingFont);
    p.setPen(Qt::white);
    p.drawText(QRect(15, kHeight - 34, kWidth - 30, 24), Qt::AlignLeft | Qt::AlignVCenter,
               m_heading);

    p.setFont(font());
    p.setPen(QColor(30, 45, 80));
    p.drawText(QRect(110, kHeight - 62, kWidth - 120, 20), Qt::AlignLeft | Qt::AlignVCenter,
               m_loading);
}
