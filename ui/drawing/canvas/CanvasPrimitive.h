#pragma once
// Custom drawing attached to a pane. The painter works in the pane's device pixels (origin at the
// pane's top-left, clipped to it); multiply logical coordinates by the geometry's pixel ratios.

#include "ui/drawing/canvas/PaneGeometry.h"

class QPainter;

namespace talvo::canvas {

class CanvasPrimitive {
public:
    virtual ~CanvasPrimitive() = default;
    virtual void paint(QPainter& painter, const PaneGeometry& geometry) = 0;
};

} // namespace talvo::canvas
