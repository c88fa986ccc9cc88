#pragma once
// The outline shapes compiled into the program (resource type "SHAPESBIT"): per shape an int16
// little-endian grid G (coordinates run from 0 to G on both axes), an int16 point count N and N
// points (int16 x, int16 y; y grows downwards), nothing after them: 4 + 4 N bytes. The bytes
// come from res/shapes/<id>.bin (made by scripts/make-shapes).
#include "platform/Types.h"

constexpr char kShapeResourceType[] = "SHAPESBIT";
// The shapes are all Japanese-language resources.
constexpr int kShapeResourceLanguage = 1041;

struct ShapeResource {
  int id;
  const unsigned char* data;
  int size;
};

// The compiled-in table, in no particular order.
extern const ShapeResource kShapeResources[];
extern const int kShapeResourceCount;

// The shape resource of an id, or null.
const ShapeResource* FindShapeResource(int id);

// The resource id drawn for an outline kind (0 star, 1 spade, 2 heart, 3 diamond, 4 club), or
// 0 for any other kind.
int ShapeResourceIdOfKind(int kind);

// Reads the header of shape bytes: the grid and the point count. Throws EID_NO_RESOURCE unless
// the size is exactly 4 + 4 N with N of at least 1 and the grid is positive, so that no reader
// steps past the end and no scale divides by zero.
void ReadShapeHeader(const unsigned char* data, int size, int* grid, int* count);

// Point i of valid shape bytes, scaled: (floor(x * sx) + left, floor(y * sy) + top). The scale
// is taken as it is given (the caller divides first), so the result matches a drawing made
// with the same two steps.
POINT ScaledShapePoint(const unsigned char* data, int i, double sx, double sy, int left, int top);
