#pragma once
// The filter side of the engine's command protocol. The base class is itself a complete filter,
// the inverse filter: every sample becomes its bitwise complement.
#include "filters/UCImageDesc.h"

#include <cstdint>
#include <new>

class UtilFilter;

// Commands the host sends through UCFilter::Command.
enum UCCommand : int {
  UCC_ATTACH = 1,
  UCC_BEGIN_ANALYSIS = 2,
  UCC_ANALYZE_STRIP = 3,
  UCC_END_ANALYSIS = 4,
  UCC_FREE_ANALYSIS = 5,
  UCC_SECOND_IMAGE = 6,
  UCC_OVERLAP_LINES = 7,
  UCC_PREPARE = 8,
  UCC_BEGIN_PROCESS = 9,
  UCC_PROCESS_STRIP = 10,
  UCC_END_PROCESS = 11,
  UCC_SET_ANALYSIS_DATA = 12,
  UCC_GET_ANALYSIS_DATA = 13,
  UCC_FREE_ANALYSIS_DATA = 14,
  UCC_TERMINATE = 15,
};

// Analysis data handed out and back as a length and a pointer.
struct UCAnalysisData {
  int length = 0;
  void* data = nullptr;
};

// The second image of the blend filters: a descriptor length and the descriptor.
struct UCSecondImage {
  int length = 0;
  const void* data = nullptr;
};

// Host work buffers by their use.
constexpr int UCWB_HISTOGRAM = 3;
constexpr int UCWB_ANALYSIS = 4;

class UCFilter {
 public:
  explicit UCFilter(UtilFilter* host);
  virtual ~UCFilter() = default;
  UCFilter(const UCFilter&) = delete;
  UCFilter& operator=(const UCFilter&) = delete;

  virtual int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                      UCFilterInfo* info);
  virtual int Command(int code, std::intptr_t argument);
  // A colour-correction stage other filters call on packed red, green, blue pixels.
  virtual void CorrectPixels(std::uint8_t* rgb, int count);
  virtual int Attach();
  virtual int BeginAnalysis();
  virtual int AnalyzeStrip();
  virtual int EndAnalysis();
  virtual int FreeAnalysis();
  virtual int SetSecondImage(const void* pair);
  virtual int GetOverlapLines();
  virtual int Prepare();
  virtual int BeginProcess();
  virtual int ProcessStrip();
  virtual int EndProcess();
  virtual int SetAnalysisData(const void* data);
  virtual int GetAnalysisData(UCAnalysisData* data);
  virtual int FreeAnalysisData();
  virtual int Terminate();
  virtual int ProcessLines(const UCStripLayout* layout);
  virtual void ProcessLine8(const std::uint8_t* src, std::uint8_t* dst, int srcStep, int dstStep,
                            int count, int samplesPerPixel);
  virtual void ProcessLine16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                             int dstStep, int count, int samplesPerPixel);
  virtual void ProcessSample8(std::uint8_t* out, const std::uint8_t* in);
  virtual void ProcessSample16(std::uint16_t* out, const std::uint16_t* in);
  virtual int AccumulateHistogram(const UCStripLayout* layout);

  int BuildStripLayout(const UCImageDesc* source, const UCImageDesc* destination,
                       UCStripLayout* layout);
  int ReportProgress(int percent);
  int OutputBandReady(int lines);
  void SetHost(UtilFilter* host) { m_pHost = host; }
  UtilFilter* GetHost() const { return m_pHost; }


 protected:
  // Counts one produced line and reports the progress; 2107 when the report asks to stop.
  int CountLineAndReport();
  // Reads int number index of the parameter block; false when the block is missing or too short.
  bool ParameterInt(int index, int* value) const;
  // The parameter block's length in bytes (0 without host or block).
  int ParameterLength() const;
  static void FillInfo(UCFilterInfo* info, const char* name, int classValue, int sampleSizes,
                       int formatMask, int overlapLines, int memoryEstimate);

  UCImageDesc m_desc;                      // the working source at attach: its height drives progress
  UCImageDesc* m_pSource = nullptr;        // the host's working source
  UCImageDesc* m_pDestination = nullptr;   // the host's working destination
  const void* m_pParameters = nullptr;
  UCStripLayout m_layout;
  int m_nFormat = 0;
  int m_nSamplesPerPixel = 0;
  int m_nBytesPerSample = 0;
  int m_bAnalysisHeld = 0;
  int m_bSecondImage = 0;
  UtilFilter* m_pHost = nullptr;
  int m_nHistogramKind = 0;
  int m_nLines = 0;                        // lines produced in the current pass
};

// Create function for a registry row: a new filter of class T, or null when memory runs out.
template <class T>
UCFilter* CreateFilter(UtilFilter* host) {
  return new (std::nothrow) T(host);
}
