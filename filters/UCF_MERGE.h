#pragma once
// Blends an 8-bit colour image with a gray layer of at least its size in one of the twelve blend
// modes: the source sample is the base, the layer byte at the same place the layer value.
#include "filters/UCFilter.h"
#include "filters/UCFilterMerge.h"
#include "filters/UCLayerImage.h"

#include <memory>

class UCF_MERGE : public UCFilter {
 public:
  explicit UCF_MERGE(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int SetSecondImage(const void* pair) override;
  int Prepare() override;
  int ProcessLines(const UCStripLayout* layout) override;
  int EndProcess() override;

 private:
  UCLayerImage m_layer;
  std::unique_ptr<UCFilterMerge> m_pMerge;
};
