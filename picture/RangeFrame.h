#pragma once
// The range editor's crop frame on its back image: the pixels a two-pixel pen covers at ratio 1
// around the frame (from a pixel before its left and top edge to its right and bottom edge,
// less the inside), each as its device cells on an image with a device pixel ratio, flipped by
// exclusive or with grey so that drawing it twice removes it. Only the frame's edges are
// visited, at every ratio.
#include <QImage>
#include <QRect>

namespace rangeview {

// frame and clip in the image's logical coordinates.
void XorRangeFrame(QImage& image, const QRect& frame, const QRect& clip);

}  // namespace rangeview
