/*
 * Scales a stored outline shape from its own grid to a target rectangle and draws it on the image
 * as one polygon.
 */
#include "picture/OutlineShape.h"

#include "ImageProcessing/Image.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "picture/ShapeResources.h"

int DrawOutlinePolygon(int kind, CImage* image, int left, int top, int right, int bottom) {
  const ShapeResource* shape = FindShapeResource(ShapeResourceIdOfKind(kind));
  if (!shape || !image) throw EID_NO_RESOURCE;
  int grid = 0;
  int count = 0;
  ReadShapeHeader(shape->data, shape->size, &grid, &count);
  // Scale first, then multiply: the points must land where every other drawing of the same
  // shape puts them.
  const double sx = static_cast<double>(right - left) / grid;
  // Each axis has its own factor, so the shape stretches to the rectangle: 200 pixels over a grid
  // of 100 give 2.0, and grid coordinate 50 lands 100 pixels from the edge.
  const double sy = static_cast<double>(bottom - top) / grid;
  CHeapMemoryBlock block;
  if (!block.Alloc(count * static_cast<int>(sizeof(POINT)))) throw EID_NO_RESOURCE;
  auto* points = reinterpret_cast<POINT*>(block.GetData());
  for (int i = 0; i < count; ++i) {
    points[i] = ScaledShapePoint(shape->data, i, sx, sy, left, top);
  }
  image->Polygon(points, count);
  block.Free();
  return 1;
}
