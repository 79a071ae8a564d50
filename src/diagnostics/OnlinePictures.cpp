/*
 * Draws a monitor's online state as a coloured disc with a white mark (a tick, a bar or an
 * exclamation mark), scaled to any rectangle for the reports. The grid gets one 32 by 32 bitmap
 * per state, painted once by the same routine and kept in a static array.
 */
#include "diagnostics/OnlinePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

QColor OnlineStateColor(MonitorState state) {
    switch (state) {
        case MonitorState::Online:
            return QColor(0x2e, 0x8b, 0x3e);
        case MonitorState::Offline:
            return QColor(0x8a, 0x8f, 0x98);
        case MonitorState::Error:
            break;
    }
    // Error, and any value outside the switch's cases, ends here in red.
    return QColor(0xc6, 0x28, 0x28);
}

void PaintOnlinePicture(QPainter& painter, MonitorState state, const QRectF& target) {
    // The disc takes 90% of the shorter side and is centred, so a target that is not square leaves
    // empty margins along its long side.
    const double side = std::min(target.width(), target.height());
    const QRectF disc(target.center().x() - side * 0.45, target.center().y() - side * 0.45,
                      side * 0.9, side * 0.9);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnlineStateColor(state));
    painter.drawEllipse(disc);
    // The stroke is 11% of the side, so the mark scales with the picture; the round cap is what
    // makes `drawPoint` come out as a round dot.
    QPen mark(Qt::white, side * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    // Maps fractions of the disc's bounding box to points, so each mark is defined once for every
    // size.
    const auto at = [&disc](double x, double y) {
        return QPointF(disc.left() + disc.width() * x, disc.top() + disc.height() * y);
    };
    switch (state) {
        case MonitorState::Online: {  // a tick
            QPainterPath tick(at(0.27, 0.52));
            tick.lineTo(at(0.44, 0.69));
            tick.lineTo(at(0.74, 0.34));
            painter.drawPath(tick);
            break;
        }
        case MonitorState::Offline:  // a bar: nobody answers
            painter.drawLine(at(0.27, 0.5), at(0.73, 0.5));
            break;
        case MonitorState::Error:  // an exclamation mark
            painter.drawLine(at(0.5, 0.24), at(0.5, 0.58));
            painter.drawPoint(at(0.5, 0.76));
            break;
    }
    painter.restore();
}

const QImage& OnlineGridPicture(MonitorState state) {
    // Built on the first call and kept. Drawing and lookup both cast between the state and the
    // index, so this relies on the three states having the values 0 to 2.
    static const std::array<QImage, 3> pictures = [] {
        std::array<QImage, 3> made;
        for (int i = 0; i < 3; ++i) {
            QImage image(kOnlineGridSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            PaintOnlinePicture(painter, MonitorState(i), QRectF(QPointF(0, 0), kOnlineGridSize));
            made[std::size_t(i)] = image;
        }
        return made;
    }();
    return pictures[std::size_t(state)];
}
