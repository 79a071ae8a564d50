/*
 * Draws the status-bar pictures and a door station illustration with QPainter on transparent
 * pixmaps. StatusPicture makes its four 16-pixel pictures once, on first use, in a fixed order:
 * port open, port closed, device linked, device not linked. An index outside 0..3 gives a null
 * pixmap. DoorStationPicture draws on a 100-unit design square scaled to the requested size, so
 * one drawing serves every size.
 */
#include "ui/StatusPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {

constexpr int kSize = 16;

QPixmap Blank(int size) {
    QPixmap pix(size, size);
    // A new QPixmap's content is undefined, so filling it transparent leaves every unpainted pixel
    // showing the background.
    pix.fill(Qt::transparent);
    return pix;
}

// A serial plug: a trapezoid shell with two rows of pins.
QPixmap PortPicture(bool open) {
    QPixmap pix = Blank(kSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = open ? QColor(40, 150, 60) : QColor(150, 150, 150);
    QPainterPath shell;
    // Coordinates ending in .5 put one-pixel outlines on pixel centres, which keeps them sharp
    // under antialiasing.
    shell.moveTo(1.5, 4.5);
    shell.lineTo(14.5, 4.5);
    shell.lineTo(12.5, 11.5);
    shell.lineTo(3.5, 11.5);
    shell.closeSubpath();
    p.setPen(QPen(body.darker(140), 1));
    p.setBrush(body);
    p.drawPath(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // There are four pins above and three below; the 3.6 and 4.9 starts put the lower row half a
    // pitch (1.3 of 2.6) to the right.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QRectF(3.6 + i * 2.6, 6.0, 1.6, 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(4.9 + i * 2.6, 8.6, 1.6, 1.6));
    // A red cross in the lower-right corner marks a closed port; DevicePicture draws the same
    // cross when no device is linked.
    if (!open) {
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(15, 15));
        p.drawLine(QPointF(15, 10), QPointF(10, 15));
    }
    return pix;
}

// A small door station: a panel with a speaker grille and a button, a link
// mark beside it.
QPixmap DevicePicture(bool linked) {
    QPixmap pix = Blank(kSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = linked ? QColor(40, 110, 190) : QColor(150, 150, 150);
    p.setPen(QPen(body.darker(150), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 0.5, 9, 15), 1.5, 1.5);
    p.setPen(QPen(Qt::white, 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(5.5, 3 + i * 2), QPointF(10.5, 3 + i * 2));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.5, 10, 3, 3));
    // Linked shows a green dot with a white ring over the lower-right corner; not linked shows the
    // red cross of the closed port.
    if (linked) {
        p.setBrush(QColor(40, 170, 60));
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
    } else {
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(15, 15));
        p.drawLine(QPointF(15, 10), QPointF(10, 15));
    }
    return pix;
}

}  // namespace

QPixmap StatusPicture(int index) {
    // Drawn once, on the first call, and copied out afterwards; the order of the array is the
    // meaning of each index.
    static const std::array<QPixmap, 4> pictures{PortPicture(true), PortPicture(false),
                                                 DevicePicture(true), DevicePicture(false)};
    if (index < 0 || index >= static_cast<int>(pictures.size()))
        return {};
    return pictures[static_cast<std::size_t>(index)];
}

QPixmap DoorStationPicture(int size) {
    QPixmap pix = Blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below lies on a 100-unit square. At size 50 they all halve, so the housing,
    // 22 to 78 wide, covers 11 to 39.
    p.scale(size / 100.0, size / 100.0);
    // Housing.
    QLinearGradient metal(20, 0, 80, 0);
    metal.setColorAt(0, QColor(205, 210, 218));
    metal.setColorAt(0.5, QColor(245, 247, 250));
    metal.setColorAt(1, QColor(180, 186, 196));
    p.setPen(QPen(QColor(90, 100, 115), 2));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(22, 4, 56, 92), 7, 7);
    // Camera.
    p.setBrush(QColor(30, 35, 45));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(44, 11, 12, 12));
    p.setBrush(QColor(70, 120, 200));
    p.drawEllipse(QRectF(47.5, 14.5, 5, 5));
    // Speaker grille.
    p.setPen(QPen(QColor(90, 100, 115), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(36, 31 + i * 5), QPointF(64, 31 + i * 5));
    // Call buttons.
    p.setPen(QPen(QColor(90, 100, 115), 1.5));
    p.setBrush(QColor(255, 255, 255));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(33 + col * 19, 50 + row * 11, 15, 8), 2, 2);
    // Card reader mark.
    p.setPen(QPen(QColor(40, 150, 60), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: the arc starts at 30° and sweeps 120°
    // counter-clockwise, the upper part of a small circle at the housing's foot.
    p.drawArc(QRectF(44, 85, 12, 12), 30 * 16, 120 * 16);
    return pix;
}
