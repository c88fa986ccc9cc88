/*
 * Finds outline shapes by id and decodes their bytes. ReadShapeHeader checks the length once;
 * ScaledShapePoint then reads without checks, so it needs bytes that passed and an index from 0 to
 * count - 1.
 */
#include "picture/ShapeResources.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "foundation/Check.h"

namespace {

int ReadInt16(const unsigned char* p) {
  // The cast to int16_t keeps the sign: bytes FF FF give -1, not 65535.
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

const ShapeResource* FindShapeResource(int id) {
  for (int i = 0; i < kShapeResourceCount; ++i) {
    if (kShapeResources[i].id == id) return &kShapeResources[i];
  }
  return nullptr;
}

int ShapeResourceIdOfKind(int kind) {
  static constexpr int kIds[] = {3001, 3004, 3003, 3005, 3006};
  if (kind < 0 || kind >= static_cast<int>(std::size(kIds))) return 0;
  return kIds[kind];
}

void ReadShapeHeader(const unsigned char* data, int size, int* grid, int* count) {
  if (!data || size < 4) throw EID_NO_RESOURCE;
  const int g = ReadInt16(data);
  const int n = ReadInt16(data + 2);
  // Two points need exactly 4 + 4 * 2 = 12 bytes. The outputs stay untouched when this throws.
  if (g <= 0 || n < 1 || size != 4 + 4 * n) throw EID_NO_RESOURCE;
  *grid = g;
  *count = n;
}

POINT ScaledShapePoint(const unsigned char* data, int i, double sx, double sy, int left, int top) {
  const unsigned char* p = data + 4 + 4 * i;
  POINT point;
  // floor, unlike a plain cast, also rounds negative values down: -0.5 becomes -1, not 0.
  point.x = static_cast<LONG>(std::floor(ReadInt16(p) * sx)) + left;
  point.y = static_cast<LONG>(std::floor(ReadInt16(p + 2) * sy)) + top;
  return point;
}
