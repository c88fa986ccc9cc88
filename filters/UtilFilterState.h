#pragma once
// Everything a filter host keeps for its run; allocated zero-filled with the host.
#include "filters/UCFilter.h"
#include "filters/UCImageDesc.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class UtilFilter;

// int callback(user data, event, host)
using UCFilterCallback = int (*)(void* userData, int event, UtilFilter* host);

// Events of a run, handed to the callback.
enum UCFilterEvent : int {
  UCFE_PROGRESS = 1,          // the percent field holds 0..100; non-zero stops the filter
  UCFE_PROCESS_START = 2,     // non-zero refuses
  UCFE_PROCESS_END = 3,
  UCFE_ANALYSIS_START = 4,    // non-zero refuses
  UCFE_ANALYSIS_END = 5,
  UCFE_NEED_DESTINATION = 6,  // set the band buffer in the working destination; non-zero refuses
  UCFE_NEED_SOURCE = 16,      // strip-fed run: set the next piece in the working source
  UCFE_OUTPUT_READY = 32,     // a strip or band is ready in the working destination
};

constexpr int UC_WORK_BUFFER_COUNT = 7;

// Owner of a buffer from malloc.
struct UCFreeBuffer {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using UCBuffer = std::unique_ptr<std::uint8_t, UCFreeBuffer>;

struct UtilFilterState {
  std::unique_ptr<UCImageDesc> source;
  std::unique_ptr<UCImageDesc> destination;
  int parameterLength = 0;
  UCBuffer parameters;
  UCFilterCallback callback = nullptr;
  int cancelRequest = 0;
  void* userData = nullptr;
  UCSecondImage secondImage;
  int percent = 0;
  unsigned flags = 0;
  UCFilterInfo info;
  int hasAnalysis = 0;
  int canBand = 0;
  int takesParameters = 0;
  int canWriteBands = 0;
  int needsDestination = 0;
  int stripFed = 0;
  int mode = 0;
  int bandedOutput = 0;
  int bandLines = -1;
  int overlapLines = -1;
  int linesRemaining = 0;
  int sourceHeight = 0;
  int sourceWidth = 0;
  UCImageDesc workSource;
  UCImageDesc workDestination;
  std::unique_ptr<UCFilter> filter;
  UCBuffer workBuffers[UC_WORK_BUFFER_COUNT];
  int sourceLinesLeft = 0;
  int sourceLinesPassed = 0;
  int outputLinesProduced = 0;
  int outputLinesLeft = 0;
};
