#pragma once
// Pictures of a monitor's online state (online, offline, error), drawn in code: one drawing
// for the grid (a 32 by 32 bitmap) and the reports (a vector drawing at any size).

#include <QImage>
#include <QRectF>
#include <QSize>

#include "ops/DiagnosticOps.h"

class QPainter;

inline constexpr QSize kOnlineGridSize{32, 32};

// The colour that stands for a state in the pictures and the voltage chart.
QColor OnlineStateColor(MonitorState state);

// Draws the picture of `state` into `target` (a square works best).
void PaintOnlinePicture(QPainter& painter, MonitorState state, const QRectF& target);

// The grid's 32 by 32 picture of a state, drawn once and kept.
const QImage& OnlineGridPicture(MonitorState state);
