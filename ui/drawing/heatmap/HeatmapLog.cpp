/*
 * Defines the heatmap logging category, with warnings enabled by default.
 */
#include "ui/drawing/heatmap/HeatmapLog.h"

namespace talvo::heatmap {

Q_LOGGING_CATEGORY(lcHeatmap, "talvo.drawing.heatmap", QtWarningMsg)

} // namespace talvo::heatmap
