// Where a page's background picture is drawn: tiles of the picture's size laid from the
// page origin, as far right and down as the page or the view reaches, of which only those
// that meet the view are visited.
#pragma once

#include <functional>

#include "html/html_geometry.h"

// Calls `draw` with the page position of every tile of size `tile` that starts left of
// `extent_right` and above `extent_bottom` and meets `view` (all in page coordinates). A
// tile without width or height gives none.
void ForEachBackgroundTile(THtmlSize tile, int32_t extent_right, int32_t extent_bottom, const THtmlRect& view,
                           const std::function<void(THtmlPoint)>& draw);
