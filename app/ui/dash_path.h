#pragma once

#include <QPainterPath>

namespace tirva {

// `path` cut into dashes of 4 px with gaps of 3 px along every contour from its start; a
// contour shorter than 4 px becomes one dash.
QPainterPath dashPath(const QPainterPath& path);

}  // namespace tirva
