#pragma once
// The only door into the filter engine: one host object runs one filter, created from the
// registry by id, over in-memory pixel buffers. Results are integer codes; nothing throws.
#include "filters/UCFilter.h"
#include "filters/UCFilterEntry.h"
#include "filters/UCImageDesc.h"
#include "filters/UCResult.h"
#include "filters/UtilFilterState.h"

#include <cstdint>
#include <memory>

// Execute mode: 1 analyse, 2 process, 3 both; plus the band-output flag.
constexpr unsigned UCM_ANALYZE = 1;
constexpr unsigned UCM_PROCESS = 2;
constexpr unsigned UCM_BOTH = 3;
constexpr unsigned UCM_BAND_OUTPUT = 0x10;

// NextOutputBand's answer in a run without band output: no band limit.
constexpr int UC_NO_BAND_LIMIT = 65535;

class UtilFilter {
 public:
  UtilFilter(const UCImageDesc* source, const UCImageDesc* destination, int filterId,
             int parameterLength, const void* parameters);
  // Builds the host for an explicit registry row (a filter that is not in the table).
  UtilFilter(const UCImageDesc* source, const UCImageDesc* destination, const UCFilterEntry& entry,
             int parameterLength, const void* parameters);
  virtual ~UtilFilter();
  UtilFilter(const UtilFilter&) = delete;
  UtilFilter& operator=(const UtilFilter&) = delete;

  virtual int GetAnalysisData(std::intptr_t argument);
  virtual int ExportAnalysisData(std::intptr_t argument);
  virtual int SetAnalysisData(std::intptr_t argument);
  virtual int ImportAnalysisData(std::intptr_t argument);
  virtual int SetSecondImage(int length, const void* data);
  virtual int GetBandLines(int wanted);
  virtual int Execute(UCFilterCallback callback, unsigned mode, int bandLines);
  virtual int Analyze();
  virtual int Process();
  virtual int ProcessWhole();
  virtual int ProcessBands();
  virtual int ProcessBandsStreaming();
  virtual int ExecuteStreaming(UCFilterCallback callback, unsigned mode, int bandLines);
  virtual int AnalyzeStreaming();
  virtual int ProcessStreaming();
  virtual int BeginAnalysis(int* linesLeft);
  virtual int AnalyzeStrip(const UCImageDesc* strip, int* linesLeft);
  virtual int EndAnalysis();
  virtual int BeginProcess(int* overlap, int* linesLeft);
  virtual int GetOverlapLines();
  virtual int ProcessStrip(const UCImageDesc* sourceStrip, const UCImageDesc* destinationStrip,
                           int* linesLeft);
  virtual int EndProcess();
  virtual void FreeBuffers();
  virtual int NotifyHost(int event);

  // Used by filters through their host pointer.
  int ReportProgress(int percent);
  std::uint8_t* AllocWorkBuffer(int index, int size);
  void FreeWorkBuffer(int index);
  std::uint8_t* GetWorkBuffer(int index);
  void* GetParameters();
  int GetParameterLength();
  int SetSource(const UCImageDesc* desc);
  int SetDestination(const UCImageDesc* desc);
  int NextOutputBand(std::uint8_t** band);
  int OutputBandReady(int lines);
  // True in a run with the band-output flag: rows go out through NextOutputBand.
  bool IsBandOutput() const;

  // For callers and callbacks.
  int GetLastError() const { return m_nLastError; }
  UtilFilterState* GetState() { return m_pState.get(); }
  void* GetUserData() const;
  void SetUserData(void* userData);
  int GetCancelRequest() const;
  void SetCancelRequest(int cancel);
  int GetPercent() const;
  void SetPercent(int percent);
  UCImageDesc* GetWorkingSource();
  UCImageDesc* GetWorkingDestination();
  UCFilter* GetFilter();

 private:
  void Construct(const UCImageDesc* source, const UCImageDesc* destination,
                 const UCFilterEntry* entry, int parameterLength, const void* parameters);
  int Store(int code);
  int EnsureBandDestination();
  int FinishProcess(int code);
  int RefuseAnalysis();
  int FinishAnalysis();
  int RunPasses(int (UtilFilter::*analyze)(), int (UtilFilter::*process)());
  int CommandFilter(int code, std::intptr_t argument = 0);
  int ProcessBandsCommon();

  std::unique_ptr<UtilFilterState> m_pState;
  int m_nLastError = 0;
};
