/*
 * Draws the DIP switch picture of a user code on an 82 x 44 base grid and scales it into any
 * target rectangle. PaintDipPicture draws the frame, the ON mark, the red body with six slots
 * whose sliders follow DipSwitchStates, and the numbers below. DrawDipPicture renders that onto a
 * white image, and the two picture sets are drawn once on first use and then kept. DipSlotRect
 * scales the same slot geometry, so it matches the drawn slot at any size.
 */
#include "ui/DipPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// The pictures are laid out on an 82 x 44 grid and scaled to the size asked for.
constexpr double kBaseWidth = 82.0;
constexpr double kBaseHeight = 44.0;
constexpr double kBodyTop = 10.0;
constexpr double kBodyHeight = 24.0;
constexpr double kSlotLeft = 4.0;
constexpr double kSlotPitch = 13.0;
constexpr double kSlotWidth = 9.0;
constexpr double kSlotTop = 12.0;
constexpr double kSlotHeight = 20.0;
constexpr double kLabelTop = 34.5;

// Each slot starts 13 units after the previous one: switch 3 has left edge 4 + 2 * 13 = 30, and
// switch 6 spans 69 to 78, inside the body's 2 to 80.
QRectF BaseSlotRect(int switchNo) {
    return QRectF(kSlotLeft + (switchNo - 1) * kSlotPitch, kSlotTop, kSlotWidth, kSlotHeight);
}

QFont LabelFont(double pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Rounded and kept at least 1 pixel.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(true);
    return font;
}

void DrawOnMark(QPainter& p) {
    // "ON" with an arrow pointing to the upper end of the slots.
    p.setPen(QColor(40, 40, 40));
    p.setFont(LabelFont(8));
    p.drawText(QRectF(12, 0.5, 20, 9.5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ON"));
    QPainterPath arrow;
    arrow.moveTo(7, 1.5);
    arrow.lineTo(10.5, 6);
    arrow.lineTo(8, 6);
    arrow.lineTo(8, 9);
    arrow.lineTo(6, 9);
    arrow.lineTo(6, 6);
    arrow.lineTo(3.5, 6);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(40, 40, 40));
}

void DrawSwitches(QPainter& p, const std::array<bool, kDipSwitchCount>& on) {
    const QRectF body(2, kBodyTop, kBaseWidth - 4, kBodyHeight);
    p.setPen(QPen(QColor(120, 10, 15), 0.8));
    p.setBrush(QColor(200, 30, 40));
    p.drawRoundedRect(body, 1.5, 1.5);
    for (int sw = 1; sw <= kDipSwitchCount; ++sw) {
        const QRectF slot = BaseSlotRect(sw);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(slot);
        const double half = slot.height() / 2.0;
        // On puts the slider in the upper half of the slot and off puts it in the lower half,
        // inset by 1 unit on every side; with a 20-high slot the slider is 8 high.
        const QRectF slider(slot.left() + 1, (on[sw - 1] ? slot.top() : slot.top() + half) + 1,
                            slot.width() - 2, half - 2);
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(slider);
    }
}

void DrawNumbers(QPainter& p) {
    p.setPen(QColor(20, 20, 20));
    for (int sw = 1; sw <= kDipSwitchCount; ++sw) {
        const QRectF slot = BaseSlotRect(sw);
        // The sixth switch is labelled DP in a smaller font, as its two letters share the 13-wide
        // cell.
        const bool dp = sw == kDipSwitchCount;
        p.setFont(LabelFont(dp ? 7 : 8));
        // Each cell is 13 wide, equal to the pitch, and centred on its slot, so neighbouring
        // labels abut; cells start at 34.5, just under the body, which ends at 34.
        const QRectF cell(slot.center().x() - 6.5, kLabelTop, 13, kBaseHeight - kLabelTop);
        p.drawText(cell, Qt::AlignCenter, dp ? QStringLiteral("DP") : QString::number(sw));
    }
}

std::array<QImage, kUserCodes> DrawAll(QSize size) {
    std::array<QImage, kUserCodes> pictures;
    for (int n = kFirstUserCode; n <= kLastUserCode; ++n) {
        // Indexed by user code minus one.
        pictures[n - 1] = DrawDipPicture(n, size);
    }
    return pictures;
}

}  // namespace

std::array<bool, kDipSwitchCount> DipSwitchStates(int userCode) {
    std::array<bool, kDipSwitchCount> on{};
    // Brings any code, negative ones too, into 0..31: -1 gives 31, 32 gives 0 (all off), and 5 is
    // binary 00101, so switches 1 and 3 are on.
    const int value = ((userCode % 32) + 32) % 32;
    for (int bit = 0; bit < 5; ++bit) {
        on[bit] = (value >> bit) & 1;
    }
    on[5] = false;  // "DP" is never set
    return on;
}

QRect DipSlotRect(int switchNo, QSize size) {
    const QRectF base = BaseSlotRect(switchNo);
    // Scales each axis on its own: at print size 391 x 209 the factors are about 4.77 and 4.75,
    // and toAlignedRect rounds outward to whole pixels.
    const double sx = size.width() / kBaseWidth;
    const double sy = size.height() / kBaseHeight;
    return QRectF(base.left() * sx, base.top() * sy, base.width() * sx, base.height() * sy)
        .toAlignedRect();
}

QImage DrawDipPicture(int userCode, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled first, so any area the drawing leaves untouched is white rather than undefined.
    image.fill(Qt::white);
    QPainter p(&image);
    PaintDipPicture(p, userCode, QRectF(QPointF(0, 0), QSizeF(size)));
    // Ended before the image is returned, so all painting on it is finished.
    p.end();
    return image;
}

void PaintDipPicture(QPainter& p, int userCode, const QRectF& target) {
    // The painter's state is saved and restored, so the caller's transform, pen and brush are
    // unchanged afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(target.topLeft());
    // Each axis is scaled separately, so a target with another aspect ratio stretches the drawing.
    p.scale(target.width() / kBaseWidth, target.height() / kBaseHeight);
    p.setPen(QPen(QColor(160, 160, 160), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.4, 0.4, kBaseWidth - 0.8, kBaseHeight - 0.8));
    DrawOnMark(p);
    DrawSwitches(p, DipSwitchStates(userCode));
    DrawNumbers(p);
    p.restore();
}

const std::array<QImage, kUserCodes>& DipGridPictures() {
    // Drawn on the first call only; later calls return the same images.
    static const std::array<QImage, kUserCodes> pictures = DrawAll(kDipGridSize);
    return pictures;
}

const std::array<QImage, kUserCodes>& DipPrintPictures() {
    static const std::array<QImage, kUserCodes> pictures = DrawAll(kDipPrintSize);
    return pictures;
}

QImage DipGridPicture(int userCode) {
    // A code outside the accepted range gives a null image instead of indexing the array.
    return IsUserCode(userCode) ? DipGridPictures()[userCode - 1] : QImage();
}

QImage DipPrintPicture(int userCode) {
    return IsUserCode(userCode) ? DipPrintPictures()[userCode - 1] : QImage();
}
