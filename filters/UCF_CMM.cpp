/*
 * Registers for the colour formats, then reports success for each strip without looking at its
 * layout.
 */
#include "filters/UCF_CMM.h"

#include "filters/UCResult.h"

int UCF_CMM::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "CMM FILTER", 1, 3, UCPF_MASK_COLOR, 0, 0);
  return UCR_SUCCESS;
}

int UCF_CMM::ProcessLines(const UCStripLayout*) { return UCR_SUCCESS; }
