#pragma once
// Pictures of the button panels and of each call button, drawn in code.
//
// A panel drawing is 44 x 100 pixels. A button of a panel lies where the green marker of
// that button goes: left edge 6 (double column, left button), 24 (double column, right
// button) or 6 (single column, full width), width 15 or 32, height 5, top edge 90 - 8 * row,
// row 0 being the bottom row of the panel.

#include "device/ButtonLayout.h"
#include "device/ButtonNumbering.h"

class QPainter;

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

inline constexpr int kPanelPictureWidth = 44;
inline constexpr int kPanelPictureHeight = 100;
inline constexpr int kSmallButtonPictureHeight = 50;

// The front of one panel type. The main panel shows camera, speaker and its buttons ("---"
// shows the front without buttons); an extension panel shows its button modules, and "---"
// a panel crossed out by a red prohibition sign. Unknown type texts draw as "---".
QImage DrawPanelPicture(const QString& type, PanelRole role);

// The same drawing on any painter, in the panel's own 44 x 100 coordinates.
void PaintPanelPicture(QPainter& painter, const QString& type, PanelRole role);

// Where button `number` (1..N) of the configuration lies in the composite of the three panel
// drawings (main at x 0, extension 1 at x 44, extension 2 at x 88); a null rectangle when the
// configuration has no such button.
QRect ButtonMarkerRect(const QString& mainType, const QString& ext1Type, const QString& ext2Type,
                       int number);

// Both picture lists of a configuration: the composite, and per button number n (index n - 1)
// the composite with a filled green rectangle over button n, at full size and scaled to a
// height of 50 pixels.
struct ButtonImageSet {
    QString mainType{QStringLiteral("---")};
    QString ext1Type{QStringLiteral("---")};
    QString ext2Type{QStringLiteral("---")};
    QImage composite;
    std::vector<QImage> large;
    std::vector<QImage> small;

    int Count() const { return static_cast<int>(large.size()); }
};

ButtonImageSet BuildButtonImageSet(const QString& mainType, const QString& ext1Type,
                                   const QString& ext2Type);

// The picture of button `number` of a configuration as a drawing (for printing): the panels
// side by side with the marker over the button, scaled into `target`. The natural size is the
// composite's (44 pixels per panel, 100 high); nothing is drawn for a number outside 1..N.
QSizeF ButtonPictureSize(const QString& mainType, const QString& ext1Type, const QString& ext2Type);
void PaintButtonPicture(QPainter& painter, const QRectF& target, const QString& mainType,
                        const QString& ext1Type, const QString& ext2Type, int number);

// The panels of a configuration side by side, for printing: each panel there is (the main
// panel always, the extensions as the composite above shows them) under its caption and type
// ("Main Panel" over "S04"), with the number of every call button beside its key. `captions` are
// those of the main panel and of extensions 1 and 2. The natural size is 80 units per panel
// (the 44 x 100 drawing with room on both sides) by 126 (26 for the captions); the drawing is
// scaled into `target` and the texts are made smaller where they would not fit.
QSizeF PanelFigureSize(const PanelConfig& panels);
void PaintPanelFigure(QPainter& painter, const QRectF& target, const PanelConfig& panels,
                      const std::array<QString, 3>& captions);

// The colour of the marker over the selected button.
inline constexpr QRgb kButtonMarkerColor = 0xff00c800;
