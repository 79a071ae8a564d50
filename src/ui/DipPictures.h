#pragma once
// Pictures of the 6-way DIP switch of an in-flat monitor, one per user code.
//
// Switches 1 to 5 show the user code modulo 32 in binary (switch 1 is worth 1, switch 5
// is worth 16; user code 32 has all five off); switch 6, labelled "DP", is always off.
// The pictures are drawn in code at two sizes: one for the grid, one for printing.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <array>

#include "station/UserCode.h"

class QPainter;

inline constexpr int kDipSwitchCount = 6;
inline constexpr QSize kDipGridSize{82, 44};
inline constexpr QSize kDipPrintSize{391, 209};

// On/off state of switches 1..6 (index 0..5) for a user code.
std::array<bool, kDipSwitchCount> DipSwitchStates(int userCode);

// The slot of switch `switchNo` (1..6) in a picture of the given size. The slider sits in
// the upper half of the slot when the switch is on, in the lower half when it is off.
QRect DipSlotRect(int switchNo, QSize size);

// The picture of the DIP switch set for `userCode`, drawn at `size`.
QImage DrawDipPicture(int userCode, QSize size);
// The same drawing on any painter, scaled into `target` (for printing: a vector drawing).
void PaintDipPicture(QPainter& painter, int userCode, const QRectF& target);

// The 32 pictures (index 0 is user code 1), drawn once and kept.
const std::array<QImage, kUserCodes>& DipGridPictures();   // 82 x 44
const std::array<QImage, kUserCodes>& DipPrintPictures();  // 391 x 209

// Picture for a user code 1..32 at grid or print size; a null image outside 1..32.
QImage DipGridPicture(int userCode);
QImage DipPrintPicture(int userCode);
