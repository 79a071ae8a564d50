/*
 * Draws door station panels as small vector pictures. A main panel shows a camera, grille, display
 * and keys. An extension panel's height follows its module count, and a missing extension is drawn
 * as a crossed-out outline. Pictures sit side by side, kPanelPictureWidth apart, main first.
 * ButtonMarkerRect locates a button's key through LocateButton and shifts it into its panel's
 * slot. BuildButtonImageSet renders a marked bitmap for every button, while PaintButtonPicture and
 * PaintPanelFigure paint the same drawings scaled into any painter, the figure with captions and
 * button numbers.
 */
#include "ui/ButtonPictures.h"

#include "device/ButtonLayout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Key geometry in panel coordinates. Row 0 is the bottom row, with its top at 90, and each row up
// is 8 higher.
constexpr int kRowPitch = 8;
constexpr int kBottomRowTop = 90;
constexpr int kButtonHeight = 5;
constexpr int kLeftX = 6;
constexpr int kRightX = 24;
constexpr int kHalfWidth = 15;
constexpr int kFullWidth = 32;
constexpr int kRowsPerModule = 4;

const QColor kBodyColor(196, 200, 206);
const QColor kBodyEdge(110, 114, 120);
const QColor kKeyFace(246, 246, 246);
const QColor kKeyEdge(60, 60, 64);

// A button of a panel drawing, in the panel's own coordinates.
QRect KeyRect(int row, int column) {
    // Example: row 3 gives top 90 − 24 = 66. Column −1 is a full-width key from x 6 to 38. Column
    // 0 spans x 6 to 21 and column 1 spans 24 to 39.
    const int top = kBottomRowTop - kRowPitch * row;
    if (column < 0) {
        return QRect(kLeftX, top, kFullWidth, kButtonHeight);
    }
    return QRect(column == 0 ? kLeftX : kRightX, top, kHalfWidth, kButtonHeight);
}

void DrawKey(QPainter& p, const QRect& key) {
    // With no pen, the dark rectangle and the face inset by 1 together leave a one-pixel border.
    p.setPen(Qt::NoPen);
    p.setBrush(kKeyEdge);
    p.drawRect(key);
    p.setBrush(kKeyFace);
    p.drawRect(key.adjusted(1, 1, -1, -1));
}

void DrawKeys(QPainter& p, const PanelType& shape) {
    // In two columns the rows are the buttons halved by integer division: 8 buttons give 4 rows of
    // two.
    const int rows = shape.columns == 2 ? shape.buttons / 2 : shape.buttons;
    for (int row = 0; row < rows; ++row) {
        if (shape.columns == 2) {
            DrawKey(p, KeyRect(row, 0));
            DrawKey(p, KeyRect(row, 1));
        } else {
            DrawKey(p, KeyRect(row, -1));
        }
    }
}

void DrawBody(QPainter& p, const QRectF& body) {
    p.setPen(QPen(kBodyEdge, 1.0));
    p.setBrush(kBodyColor);
    p.drawRoundedRect(body, 3, 3);
}

void DrawMainPanel(QPainter& p, const PanelType& shape) {
    // Half-pixel coordinates put the one-pixel outline on pixel centres, so the antialiased edge
    // stays crisp.
    DrawBody(p, QRectF(1.5, 0.5, 41, 99));
    // Camera: a dark lens in a ring.
    p.setPen(QPen(QColor(70, 70, 76), 1.0));
    p.setBrush(QColor(40, 40, 46));
    p.drawEllipse(QPointF(22, 12), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 90, 140));
    p.drawEllipse(QPointF(22, 12), 3.5, 3.5);
    p.setBrush(QColor(220, 230, 255));
    p.drawEllipse(QPointF(20.5, 10.5), 1.2, 1.2);
    // Speaker grille: rows of holes.
    p.setBrush(QColor(60, 60, 66));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            p.drawEllipse(QPointF(12.5 + 3.8 * c, 27.5 + 3.8 * r), 1.1, 1.1);
        }
    }
    // Name display above the buttons.
    p.setPen(QPen(QColor(40, 40, 40), 1.0));
    p.setBrush(QColor(150, 190, 160));
    p.drawRect(QRectF(8.5, 46.5, 27, 11));
    DrawKeys(p, shape);
}

void DrawExtensionPanel(QPainter& p, const PanelType& shape) {
    // The panel is as tall as its modules; modules are 32 pixels high from the bottom.
    const double top = shape.modules >= 3 ? 0.5 : 99.5 - 4.0 - 32.0 * shape.modules;
    DrawBody(p, QRectF(1.5, top, 41, 99.5 - top));
    p.setPen(QPen(kBodyEdge, 1.0));
    for (int m = 1; m < shape.modules; ++m) {
        // A separator for m = 1 lies at 90 − 32 + 5 + 1.5 = 64.5. That is between row 3's key (top
        // 66) and row 4's key (bottom 63).
        const double y = kBottomRowTop - kRowPitch * kRowsPerModule * m + kButtonHeight + 1.5;
        p.drawLine(QPointF(2, y), QPointF(42, y));
    }
    DrawKeys(p, shape);
}

void DrawNoExtension(QPainter& p) {
    p.setPen(QPen(QColor(170, 170, 170), 1.0, Qt::DashLine));
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(QRectF(1.5, 0.5, 41, 99), 3, 3);
    const QPointF centre(22, 50);
    const double radius = 16;
    QPen pen(QColor(210, 20, 20), 4.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    // Dividing by √2 puts both ends of the slash on the circle at 45°.
    const double d = radius / std::sqrt(2.0);
    p.drawLine(QPointF(centre.x() - d, centre.y() - d), QPointF(centre.x() + d, centre.y() + d));
}

}  // namespace

QImage DrawPanelPicture(const QString& type, PanelRole role) {
    QImage image(kPanelPictureWidth, kPanelPictureHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so it is filled before painting.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    PaintPanelPicture(p, type, role);
    p.end();
    return image;
}

void PaintPanelPicture(QPainter& p, const QString& type, PanelRole role) {
    if (role == PanelRole::Main) {
        DrawMainPanel(p, FindPanelType(PanelRole::Main, type));
    } else {
        const PanelType& shape = FindPanelType(PanelRole::Extension, type);
        // An extension type with no buttons stands for no extension panel at all.
        if (shape.buttons == 0) {
            DrawNoExtension(p);
        } else {
            DrawExtensionPanel(p, shape);
        }
    }
}

QRect ButtonMarkerRect(const QString& mainType, const QString& ext1Type, const QString& ext2Type,
                       int number) {
    // The button number comes between the first and second extension types here. A negative panel
    // means the number is on no panel, which gives a null rectangle.
    const ButtonPlace place = LocateButton(mainType, ext1Type, number, ext2Type);
    if (place.panel < 0) {
        return {};
    }
    // Example: a key on panel 1, row 0, column 1 is (24, 90, 15, 5) moved right by one picture
    // width.
    return KeyRect(place.row, place.singleColumn ? -1 : place.column)
        .translated(kPanelPictureWidth * place.panel, 0);
}

ButtonImageSet BuildButtonImageSet(const QString& mainType, const QString& ext1Type,
                                   const QString& ext2Type) {
    ButtonImageSet set;
    set.mainType = mainType;
    set.ext1Type = ext1Type;
    set.ext2Type = ext2Type;
    const PanelConfig types{mainType, ext1Type, ext2Type};
    const bool hasExt1 = types.Ext1Count() > 0;
    const bool hasExt2 = types.Ext2Count() > 0;
    // A second extension without a first still counts three panel widths, and the middle slot
    // stays white.
    const int panels = hasExt2 ? 3 : (hasExt1 ? 2 : 1);

    set.composite = QImage(kPanelPictureWidth * panels, kPanelPictureHeight,
                           QImage::Format_ARGB32_Premultiplied);
    set.composite.fill(Qt::white);
    {
        QPainter p(&set.composite);
        p.drawImage(0, 0, DrawPanelPicture(mainType, PanelRole::Main));
        if (hasExt1) {
            p.drawImage(kPanelPictureWidth, 0, DrawPanelPicture(ext1Type, PanelRole::Extension));
        }
        if (hasExt2) {
            p.drawImage(2 * kPanelPictureWidth, 0,
                        DrawPanelPicture(ext2Type, PanelRole::Extension));
        }
    }

    // The small width keeps the composite's proportions, so the IgnoreAspectRatio scaling below
    // only absorbs rounding.
    const int smallWidth = static_cast<int>(std::lround(
        double(kSmallButtonPictureHeight) / kPanelPictureHeight * set.composite.width()));
    const int total = types.Total();
    set.large.reserve(total);
    set.small.reserve(total);
    for (int n = 1; n <= total; ++n) {
        // Each button is marked on its own copy of the composite, so markers never pile up. Index
        // n − 1 of large and small holds button n.
        QImage picture = set.composite.copy();
        QPainter p(&picture);
        p.fillRect(ButtonMarkerRect(mainType, ext1Type, ext2Type, n), QColor(kButtonMarkerColor));
        p.end();
        // The small picture is made before the large one is moved out.
        set.small.push_back(picture.scaled(smallWidth, kSmallButtonPictureHeight,
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        set.large.push_back(std::move(picture));
    }
    return set;
}

namespace {

int PanelCount(const PanelConfig& types) {
    // The same count as in BuildButtonImageSet: a second extension alone still means three panels.
    return types.Ext2Count() > 0 ? 3 : (types.Ext1Count() > 0 ? 2 : 1);
}

// The panels of the composite side by side in their own coordinates, `pitch` apart, the first
// at x `left`.
void PaintPanelRow(QPainter& painter, const PanelConfig& types, double left, double pitch) {
    // Panel 1 takes ext1 and panel 2 takes ext2.
    const QString extensions[] = {types.ext1, types.ext2};
    for (int panel = 0; panel < PanelCount(types); ++panel) {
        // save and restore make each translation start from the caller's transform instead of
        // adding up.
        painter.save();
        painter.translate(left + pitch * panel, 0);
        if (panel == 0)
            PaintPanelPicture(painter, types.main, PanelRole::Main);
        else
            PaintPanelPicture(painter, extensions[panel - 1], PanelRole::Extension);
        painter.restore();
    }
}

// The panel figure: a slot per panel, the captions over the drawings.
constexpr double kFigureSlotWidth = 80;
constexpr double kFigureCaptionHeight = 26;
// The drawing is centred in its slot. The margin left on each side holds the button numbers.
constexpr double kFigurePanelLeft = (kFigureSlotWidth - kPanelPictureWidth) / 2;
constexpr double kCaptionLineShare = 0.3;  // a caption line: at most this share of its band
constexpr double kNumberGap = 2;           // between a button number and the panel
constexpr double kNumberHeight = 6;        // a button number's line, at most

// A font for `text` in `box` (the painter's device units): lines at most `lineHeight` high,
// smaller where the text would not fit.
QFont FittedFont(const QPainter& painter, const QString& text, const QRectF& box, double lineHeight,
                 int flags) {
    QPaintDevice* device = painter.device();
    // A painter with no device falls back to 96 dpi. Points are pixels × 72 / dpi, and dividing by
    // 1.2 leaves line spacing: a 12-pixel line at 96 dpi gives 7.5 pt.
    const double dpi = device ? device->logicalDpiY() : 96.0;
    QFont font = painter.font();
    font.setBold(false);
    font.setPointSizeF(std::max(0.5, lineHeight * 72.0 / dpi / 1.2));
    // The font shrinks by 10% at most 24 times, down to about 8% of the start. If the text still
    // does not fit, the last size is used.
    for (int step = 0; step < 24; ++step) {
        const QRectF needed = QFontMetricsF(font, device).boundingRect(box, flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            break;
        font.setPointSizeF(font.pointSizeF() * 0.9);
    }
    return font;
}

void DrawFittedText(QPainter& painter, const QRectF& box, const QString& text, double lineHeight,
                    int flags) {
    painter.setFont(FittedFont(painter, text, box, lineHeight, flags));
    painter.drawText(box, flags, text);
}

}  // namespace

QSizeF ButtonPictureSize(const QString& mainType, const QString& ext1Type,
                         const QString& ext2Type) {
    const PanelConfig types{mainType, ext1Type, ext2Type};
    return QSizeF(kPanelPictureWidth * PanelCount(types), kPanelPictureHeight);
}

void PaintButtonPicture(QPainter& painter, const QRectF& target, const QString& mainType,
                        const QString& ext1Type, const QString& ext2Type, int number) {
    const QRect marker = ButtonMarkerRect(mainType, ext1Type, ext2Type, number);
    // A number that is on no panel paints nothing at all, not even the panels.
    if (marker.isNull()) {
        return;
    }
    const QSizeF size = ButtonPictureSize(mainType, ext1Type, ext2Type);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(target.topLeft());
    // Each axis is stretched separately, so the target's shape decides the picture's proportions.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    // The clip is set in picture coordinates, so nothing is drawn outside the target.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    PaintPanelRow(painter, PanelConfig{mainType, ext1Type, ext2Type}, 0, kPanelPictureWidth);
    painter.fillRect(marker, QColor(kButtonMarkerColor));
    painter.restore();
}

QSizeF PanelFigureSize(const PanelConfig& panels) {
    return QSizeF(kFigureSlotWidth * PanelCount(panels),
                  kFigureCaptionHeight + kPanelPictureHeight);
}

void PaintPanelFigure(QPainter& painter, const QRectF& target, const PanelConfig& panels,
                      const std::array<QString, 3>& captions) {
    const QSizeF size = PanelFigureSize(panels);
    // A single scale for both axes keeps the figure's proportions. The figure is anchored at the
    // top-left, leaving any spare room at the right or bottom. An empty target gives scale 0 and
    // nothing is painted.
    const double scale = std::min(target.width() / size.width(), target.height() / size.height());
    if (scale <= 0)
        return;
    const QPointF origin = target.topLeft();
    // A rectangle of the figure in the painter's coordinates.
    const auto place = [&origin, scale](const QRectF& r) {
        return QRectF(origin.x() + r.x() * scale, origin.y() + r.y() * scale, r.width() * scale,
                      r.height() * scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    // The drawings start below the caption band.
    painter.translate(0, kFigureCaptionHeight);
    PaintPanelRow(painter, panels, kFigurePanelLeft, kFigureSlotWidth);
    painter.restore();

    painter.setPen(Qt::black);
    const QString types[] = {panels.main, panels.ext1, panels.ext2};
    const int count = PanelCount(panels);
    for (int panel = 0; panel < count; ++panel) {
        // The band stops 2 units short of the drawings and loses 3% on each side. The caption's
        // two lines are bottom-aligned, so the type name sits just above its panel.
        const QRectF band =
            place(QRectF(kFigureSlotWidth * panel, 0, kFigureSlotWidth, kFigureCaptionHeight - 2));
        DrawFittedText(painter, band.adjusted(band.width() * 0.03, 0, -band.width() * 0.03, 0),
                       captions[std::size_t(panel)] + QLatin1Char('\n') + types[panel],
                       band.height() * kCaptionLineShare,
                       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap);
    }
    // Each button's number beside the panel, level with its key: left of a left-hand key,
    // right of any other.
    for (int number = 1; number <= panels.Total(); ++number) {
        const QRect key = ButtonMarkerRect(panels.main, panels.ext1, panels.ext2, number);
        // Markers are shifted by one picture width per panel, so dividing x gives the panel. A
        // null marker maps to count and is skipped.
        const int panel = key.isNull() ? count : key.x() / kPanelPictureWidth;
        if (panel >= count)
            continue;
        const double panelLeft = kFigureSlotWidth * panel + kFigurePanelLeft;
        // Only half-width keys starting in the left half of the picture count as left-hand.
        // Full-width keys are numbered on the right.
        const bool leftHand = key.width() < kPanelPictureWidth / 2 &&
                              key.x() % kPanelPictureWidth < kPanelPictureWidth / 2;
        // The number box fills the slot's margin, less a gap on each side.
        const double width = kFigurePanelLeft - 2 * kNumberGap;
        const double left =
            leftHand ? panelLeft - kNumberGap - width : panelLeft + kPanelPictureWidth + kNumberGap;
        // Example: a row-0 key (top 90, height 5) has its middle at 26 + 92.5 = 118.5.
        const double middle = kFigureCaptionHeight + key.y() + key.height() / 2.0;
        const QRectF box = place(QRectF(left, middle - kNumberHeight / 2, width, kNumberHeight));
        DrawFittedText(painter, box, QString::number(number), box.height(),
                       (leftHand ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    painter.restore();
}
