/*
 * Maps a filter id to its table row and, through that row, to a new filter object or its flag
 * word. The row is picked by position alone: the number that opens it is not compared with the id,
 * so rows must stay in id order without gaps. CreateFilterById and GetFilterFlags both go through
 * FindFilterEntry, which holds the one range check. The table is constant, so lookups change no
 * state.
 */
#include "filters/UCFilterEntry.h"

#include "filters/UCFilter.h"
#include "filters/UCF_AFFINE.h"
#include "filters/UCF_AUTOLEVEL.h"
#include "filters/UCF_BLURMASK.h"
#include "filters/UCF_CMM.h"
#include "filters/UCF_CROP.h"
#include "filters/UCF_DSCNR.h"
#include "filters/UCF_FLIP.h"
#include "filters/UCF_HUESAT.h"
#include "filters/UCF_LVX.h"
#include "filters/UCF_MERGE.h"
#include "filters/UCF_MONO.h"
#include "filters/UCF_NEWMEMC.h"
#include "filters/UCF_RESIZE.h"
#include "filters/UCF_ROTATE.h"
#include "filters/UCF_SCONTRAST.h"
#include "filters/UCF_SGAUSS.h"
#include "filters/UCF_TEXTURE.h"
#include "filters/UCF_USM.h"

namespace {

// A filter is added by giving its row a create function (and including its header above).
// Rows without one answer as an unavailable filter: construction fails with 2004.
const UCFilterEntry kRegistry[UC_FILTER_COUNT] = {
    {0, 0x20207, CreateFilter<UCFilter>, "INVS"},
    {1, 0x20207, CreateFilter<UCF_MONO>, "MONO"},
    {2, 0x00127, CreateFilter<UCF_FLIP>, "FLIP"},
    {3, 0x40322, CreateFilter<UCF_ROTATE>, "ROTATE"},
    {4, 0x40322, CreateFilter<UCF_AFFINE>, "AFFINE"},
    {5, 0x00185, CreateFilter<UCF_AUTOLEVEL>, "AUTO LEVEL"},
    {6, 0x40322, CreateFilter<UCF_RESIZE>, "RESIZE"},
    {7, 0x00305, CreateFilter<UCF_SCONTRAST>, "SCONTRAST"},
    {8, 0x00305, CreateFilter<UCF_HUESAT>, "HUESAT"},
    {9, 0x40022, CreateFilter<UCF_CROP>, "CROP"},
    {10, 0x80707, CreateFilter<UCF_USM>, "USM"},
    {11, 0x90581, CreateFilter<UCF_LVX>, "LVX"},
    {12, 0x80707, CreateFilter<UCF_DSCNR>, "DSCNR"},
    {13, 0x80707, CreateFilter<UCF_SGAUSS>, "SGAUSS"},
    {14, 0x00305, CreateFilter<UCF_CMM>, "CMM"},
    {15, 0x00305, CreateFilter<UCF_NEWMEMC>, "NEW MEM COLOR"},
    {16, 0x10303, CreateFilter<UCF_MERGE>, "MERGE"},
    {17, 0x90707, CreateFilter<UCF_BLURMASK>, "BLUR MASK"},
    {18, 0x10303, CreateFilter<UCF_TEXTURE>, "TEXTURE"},
};

}  // namespace

const UCFilterEntry* FindFilterEntry(int id) {
  // id is signed, so both ends are tested: -1 would otherwise index before the table.
  if (id < 0 || id >= UC_FILTER_COUNT) return nullptr;
  return &kRegistry[id];
}

UCFilter* CreateFilterById(int id, UtilFilter* host) {
  const UCFilterEntry* entry = FindFilterEntry(id);
  // Null results both from an id outside the table and from a row without a create function; the
  // result alone does not tell which.
  if (!entry || !entry->create) return nullptr;
  return entry->create(host);
}

unsigned GetFilterFlags(int id) {
  const UCFilterEntry* entry = FindFilterEntry(id);
  // create is not looked at, so a row that cannot construct a filter still reports its flags.
  return entry ? entry->flags : 0;
}
