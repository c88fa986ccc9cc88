/*
 * Runs one filter over an image by sending it numbered commands, with events to the caller's
 * callback in between. Execute works on a source held in memory, whole or in bands;
 * ExecuteStreaming has the callback supply the source piece by piece; the Begin, Strip and End
 * calls let the caller push strips with no callback. Each road describes the current piece in the
 * working descriptors of the shared state, which filter and callback reach through the host. A
 * processing pass sends prepare, begin, one or more strips, then end, and line counters in the
 * state tell when the image is finished.
 */
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The roads that hand a whole source to the filter in pieces.
enum class BandRoad { InMemory, BandOutput, StripFed };

void ResetStripWords(UCImageDesc& desc, int totalLines) {
  desc.stripFlag = 1;
  desc.stripFirstLine = 0;
  desc.totalLines = totalLines;
  desc.stripX = 0;
  desc.stripLineCounter = 0;
}

// A pushed strip of lines lines that starts at image line first: the working descriptor covers
// exactly it.
void PlaceStrip(UCImageDesc& work, int lines, int first) {
  work.height = lines;
  work.fullHeight = lines;
  work.originX = 0;
  work.originY = 0;
  work.fullWidth = work.width;
  work.stripFirstLine = first;
  work.stripLineCounter = first;
}

std::uint8_t* RowAt(std::uint8_t* pixels, int stride, int line) {
  return pixels + static_cast<std::ptrdiff_t>(stride) * line;
}

// The start of a run whose strips the caller pushes: no callback, a working source of the whole
// image's size that the strips fill in.
void StartPushedRun(UtilFilterState& s) {
  // A callback left from an earlier Execute must not fire in a pushed run; with null here
  // NotifyHost and ReportProgress both answer 0.
  s.callback = nullptr;
  s.stripFed = 0;
  s.bandedOutput = 0;
  s.sourceHeight = s.source->height;
  s.sourceWidth = s.source->width;
  s.workSource = *s.source;
  ResetStripWords(s.workSource, s.source->height);
  // There is no buffer until the first strip arrives; AnalyzeStrip and ProcessStrip put each
  // strip's pointer here.
  s.workSource.pixels = nullptr;
}

}  // namespace

UtilFilter::UtilFilter(const UCImageDesc* source, const UCImageDesc* destination, int filterId,
                       int parameterLength, const void* parameters) {
  Construct(source, destination, FindFilterEntry(filterId), parameterLength, parameters);
}

UtilFilter::UtilFilter(const UCImageDesc* source, const UCImageDesc* destination,
                       const UCFilterEntry& entry, int parameterLength, const void* parameters) {
  Construct(source, destination, &entry, parameterLength, parameters);
}

// Shared body of both constructors. A constructor has no result, so the first failure goes to
// m_nLastError and the remaining steps are skipped; callers must read GetLastError before going
// on.
void UtilFilter::Construct(const UCImageDesc* source, const UCImageDesc* destination,
                           const UCFilterEntry* entry, int parameterLength,
                           const void* parameters) {
  m_nLastError = UCR_SUCCESS;
  m_pState.reset(new (std::nothrow) UtilFilterState());
  if (!m_pState) {
    m_nLastError = UCR_OUT_OF_MEMORY;
    return;
  }
  UtilFilterState& s = *m_pState;
  // A null entry and an entry without a create function both end as UCR_NO_FILTER.
  s.filter.reset((entry && entry->create) ? entry->create(this) : nullptr);
  if (!s.filter) {
    m_nLastError = UCR_NO_FILTER;
    return;
  }
  s.flags = entry->flags;
  s.hasAnalysis = (s.flags & UCFF_HAS_ANALYSIS) ? 1 : 0;
  // This flag and UCFF_CANNOT_WRITE_BANDS are negative, so their fields are inverted: a flags word
  // of 0 means the filter can band and can write bands, but has no analysis, parameters or need of
  // a destination.
  s.canBand = (s.flags & UCFF_CANNOT_BAND) ? 0 : 1;
  s.takesParameters = (s.flags & UCFF_TAKES_PARAMETERS) ? 1 : 0;
  s.canWriteBands = (s.flags & UCFF_CANNOT_WRITE_BANDS) ? 0 : 1;
  s.needsDestination = (s.flags & UCFF_NEEDS_DESTINATION) ? 1 : 0;
  s.filter->SetHost(this);

  if (source) {
    s.source.reset(new (std::nothrow) UCImageDesc(*source));
    if (!s.source) {
      m_nLastError = UCR_OUT_OF_MEMORY;
      return;
    }
  }
  if (destination) {
    s.destination.reset(new (std::nothrow) UCImageDesc(*destination));
    if (!s.destination) {
      m_nLastError = UCR_OUT_OF_MEMORY;
      return;
    }
  }
  s.parameterLength = parameterLength;
  // A length of 0 or less means no parameter block, and the pointer is then ignored. A positive
  // length with a null pointer is an error.
  if (parameterLength >= 1) {
    if (!parameters) {
      m_nLastError = UCR_BAD_ARGUMENT;
      return;
    }
    s.parameters.reset(static_cast<std::uint8_t*>(std::malloc(parameterLength)));
    if (!s.parameters) {
      m_nLastError = UCR_OUT_OF_MEMORY;
      return;
    }
    std::memcpy(s.parameters.get(), parameters, parameterLength);
  }
  if (s.source) s.workSource = *s.source;
  if (s.destination) s.workDestination = *s.destination;

  // The filter sees the host's own copy of the parameters, or length 0 and null when its flags say
  // it takes none. The info it fills in supplies the format mask and overlap that later runs
  // check.
  int result = s.filter->GetInfo(source, s.takesParameters ? s.parameterLength : 0,
                                 s.takesParameters ? s.parameters.get() : nullptr, &s.info);
  if (result == UCR_SUCCESS) result = s.filter->Command(UCC_ATTACH, 0);
  m_nLastError = result;
}

UtilFilter::~UtilFilter() {
  if (!m_pState) return;
  // The terminate command goes out while state and work buffers still exist, and the filter is
  // destroyed before they are freed, so it can use its host until its end. Called from a
  // destructor, FreeBuffers resolves to this class's version even if a derived class overrides it.
  if (m_pState->filter) {
    m_pState->filter->Command(UCC_TERMINATE, 0);
    m_pState->filter.reset();
  }
  FreeBuffers();
}

int UtilFilter::Store(int code) {
  m_nLastError = code;
  return code;
}

// A missing filter is answered with UCR_NO_FILTER but not recorded; callers that want the code in
// m_nLastError pass it through Store.
int UtilFilter::CommandFilter(int code, std::intptr_t argument) {
  if (!m_pState || !m_pState->filter) return UCR_NO_FILTER;
  return m_pState->filter->Command(code, argument);
}

int UtilFilter::GetAnalysisData(std::intptr_t argument) {
  return CommandFilter(UCC_GET_ANALYSIS_DATA, argument);
}

int UtilFilter::ExportAnalysisData(std::intptr_t argument) { return GetAnalysisData(argument); }

int UtilFilter::SetAnalysisData(std::intptr_t argument) {
  return CommandFilter(UCC_SET_ANALYSIS_DATA, argument);
}

int UtilFilter::ImportAnalysisData(std::intptr_t argument) { return SetAnalysisData(argument); }

int UtilFilter::SetSecondImage(int length, const void* data) {
  if (!m_pState || !m_pState->filter) return UCR_NO_FILTER;
  // The record lives in the state, so the address sent with the command stays valid after this
  // call. Only the caller's pointer is kept, not a copy of the data.
  m_pState->secondImage.length = length;
  m_pState->secondImage.data = data;
  return CommandFilter(UCC_SECOND_IMAGE, reinterpret_cast<std::intptr_t>(&m_pState->secondImage));
}

// Caps a wish at the image height: 64 lines on a 50-line source give 50. The answer is -1 when the
// filter cannot band, and a positive wish gives 0 when there is no source.
int UtilFilter::GetBandLines(int wanted) {
  if (!m_pState || !m_pState->canBand) return -1;
  const int height = m_pState->source ? m_pState->source->height : 0;
  return std::min(wanted, height);
}

// Builds the band destination of a banded run when the caller gave none (the callback supplies
// its pixels on event 6) and checks the band buffer.
int UtilFilter::EnsureBandDestination() {
  UtilFilterState& s = *m_pState;
  if (!s.destination) {
    // Width, stride and format are taken over from the source; only the height is cut to one band.
    // The result stays in the state, so a later run with taller bands gets
    // UCR_DESTINATION_TOO_SMALL unless SetDestination replaces it.
    UCImageDesc built = *s.source;
    built.pixels = nullptr;
    built.fullHeight = s.bandLines;
    built.height = s.bandLines;
    s.destination.reset(new (std::nothrow) UCImageDesc(built));
    if (!s.destination) return UCR_OUT_OF_MEMORY;
    // The callback reaches only the working copy through GetWorkingDestination, so the shape goes
    // there first and the copy, now with pixels, is taken back after the event.
    s.workDestination = built;
    if (NotifyHost(UCFE_NEED_DESTINATION) != 0) return UCR_REFUSED;
    *s.destination = s.workDestination;
    if (!s.destination->pixels) return UCR_NO_DESTINATION;
  }
  if (s.bandLines > s.destination->height) return UCR_DESTINATION_TOO_SMALL;
  if (!s.destination->pixels) return UCR_BAD_ARGUMENT;
  if (!IsUsableImageDesc(*s.destination)) return UCR_BAD_ARGUMENT;
  return UCR_SUCCESS;
}

int UtilFilter::Execute(UCFilterCallback callback, unsigned mode, int bandLines) {
  if (!m_pState) return UCR_NO_STATE;
  UtilFilterState& s = *m_pState;
  if (!s.filter) return UCR_NO_FILTER;
  const bool bandOutput = (mode & UCM_BAND_OUTPUT) != 0;
  if (bandOutput) {
    // Finished bands leave through the callback, so this mode cannot run without one.
    if (!callback || bandLines < 1) return Store(UCR_BAD_ARGUMENT);
    // One of the two abilities is enough: a filter that can band is fed piece by piece, and one
    // that can only write bands gets the whole source and calls NextOutputBand itself.
    if (!s.canBand && !s.canWriteBands) return Store(UCR_UNSUPPORTED);
  } else {
    if (bandLines > 0 && !s.canBand) return Store(UCR_CANNOT_BAND);
    if (s.needsDestination && !s.destination) return Store(UCR_NO_DESTINATION);
  }
  if (!s.source) return Store(UCR_NULL_DESCRIPTOR);
  if ((s.source->format & s.info.formatMask) == 0) return Store(UCR_FORMAT_NOT_ACCEPTED);
  // The filters read the whole source: it must be a real buffer.
  if (!IsUsableImageDesc(*s.source)) return Store(UCR_BAD_ARGUMENT);

  s.stripFed = 0;
  // Only the low four bits choose the passes: 0x12 is mode 2 with band output.
  s.mode = static_cast<int>(mode & 15);
  s.bandedOutput = bandOutput ? 1 : 0;
  // -1 is not the same as 0: it tells ProcessBandsCommon that the filter cannot band, while 0
  // means bands without extra lines.
  s.overlapLines = s.canBand ? s.info.overlapLines : -1;
  s.bandLines = -1;
  // Band output does not go through GetBandLines, which would answer -1 for a filter that cannot
  // band but writes bands itself. Without a positive request the -1 stays and Process takes the
  // whole image.
  if (bandLines > 0)
    s.bandLines = bandOutput ? std::min(bandLines, s.source->height) : GetBandLines(bandLines);
  // Must be set before EnsureBandDestination, which may need the callback to supply the band
  // buffer.
  s.callback = callback;
  if (bandOutput) {
    const int result = EnsureBandDestination();
    if (result != UCR_SUCCESS) return Store(result);
  } else if (s.destination && s.destination->pixels && !IsUsableImageDesc(*s.destination)) {
    return Store(UCR_BAD_ARGUMENT);
  }

  // These are pointers to virtual methods, so a derived class's override is the one that RunPasses
  // calls.
  return RunPasses(&UtilFilter::Analyze, &UtilFilter::Process);
}

// The passes of the run's mode: analysis when asked and the filter has it, then processing
// unless the analysis failed.
int UtilFilter::RunPasses(int (UtilFilter::*analyze)(), int (UtilFilter::*process)()) {
  UtilFilterState& s = *m_pState;
  // The band loops and ProcessBands read these copies, not the source descriptor, so they must be
  // set before either pass starts.
  s.sourceHeight = s.source->height;
  s.sourceWidth = s.source->width;
  s.linesRemaining = s.sourceHeight;
  s.sourceLinesPassed = 0;
  s.outputLinesProduced = 0;

  switch (s.mode) {
    case UCM_ANALYZE:
      return s.hasAnalysis ? (this->*analyze)() : UCR_NO_ANALYSIS;
    case UCM_PROCESS:
      return (this->*process)();
    case UCM_BOTH:
      // With both passes asked for, a filter without analysis goes straight to processing; asked
      // for analysis alone, the same filter answers UCR_NO_ANALYSIS.
      if (s.hasAnalysis) {
        const int result = (this->*analyze)();
        if (result != UCR_SUCCESS) return result;
      }
      return (this->*process)();
    default:
      return Store(UCR_BAD_ARGUMENT);
  }
}

int UtilFilter::Analyze() {
  UtilFilterState& s = *m_pState;
  int result = CommandFilter(UCC_BEGIN_ANALYSIS);
  if (result != UCR_SUCCESS) return Store(result);
  if (NotifyHost(UCFE_ANALYSIS_START) != 0) return RefuseAnalysis();
  s.workSource = *s.source;
  // A strip flag of 0 presents the source as one whole image, so a single analyze command covers
  // it.
  s.workSource.stripFlag = 0;
  s.workSource.stripFirstLine = 0;
  s.workSource.stripX = 0;
  s.workSource.stripLineCounter = 0;
  // Whatever code the filter fails with here, the caller gets UCR_REFUSED.
  if (CommandFilter(UCC_ANALYZE_STRIP) != UCR_SUCCESS) return RefuseAnalysis();
  return FinishAnalysis();
}

// A refused or failed analysis pass: command 5, event 5, 2007.
int UtilFilter::RefuseAnalysis() {
  // The end-analysis command is left out on this path: the unfinished analysis is only freed.
  CommandFilter(UCC_FREE_ANALYSIS);
  NotifyHost(UCFE_ANALYSIS_END);
  return Store(UCR_REFUSED);
}

// The end of an analysis pass: commands 4 and 5, then event 5.
int UtilFilter::FinishAnalysis() {
  // The pass answers with its own failures, not with one left from an earlier run.
  int result = UCR_SUCCESS;
  int code = CommandFilter(UCC_END_ANALYSIS);
  if (code != UCR_SUCCESS) result = Store(code);
  // Freeing is done even when the end command failed. If both fail, the code from this second
  // command is the one returned.
  code = CommandFilter(UCC_FREE_ANALYSIS);
  if (code != UCR_SUCCESS) result = Store(code);
  NotifyHost(UCFE_ANALYSIS_END);
  return result;
}

int UtilFilter::Process() {
  UtilFilterState& s = *m_pState;
  // Band lines of 0 or less mean the whole image in one go, which cannot be combined with band
  // output.
  if (s.bandLines <= 0) return s.bandedOutput ? Store(UCR_CANNOT_BAND) : ProcessWhole();
  return s.bandedOutput ? ProcessBandsStreaming() : ProcessBands();
}

// The end of every processing pass: command 11, then event 3 unless command 11 failed.
int UtilFilter::FinishProcess(int code) {
  if (code != UCR_SUCCESS) {
    // The answer of the end command is dropped here so that the first failure is the one reported.
    CommandFilter(UCC_END_PROCESS);
    NotifyHost(UCFE_PROCESS_END);
    return Store(code);
  }
  const int result = CommandFilter(UCC_END_PROCESS);
  if (result != UCR_SUCCESS) return Store(result);
  NotifyHost(UCFE_PROCESS_END);
  return UCR_SUCCESS;
}

int UtilFilter::ProcessWhole() {
  UtilFilterState& s = *m_pState;
  s.workSource = *s.source;
  if (s.destination) {
    s.workDestination = *s.destination;
  } else {
    s.workDestination = *s.source;
    // Without a destination the filter gets the source's shape and null pixels, so it can see that
    // no output buffer was given.
    s.workDestination.pixels = nullptr;
  }
  s.workSource.stripFlag = 0;
  s.workSource.stripFirstLine = 0;
  s.workSource.totalLines = s.workSource.height;
  s.workSource.stripX = 0;
  s.workSource.stripLineCounter = 0;

  int result = CommandFilter(UCC_PREPARE);
  if (result != UCR_SUCCESS) {
    // The start event has not gone out yet, so the end command is sent without the matching end
    // event.
    CommandFilter(UCC_END_PROCESS);
    return Store(result);
  }
  if (NotifyHost(UCFE_PROCESS_START) != 0) return FinishProcess(UCR_REFUSED);
  result = CommandFilter(UCC_BEGIN_PROCESS);
  if (result == UCR_SUCCESS) result = CommandFilter(UCC_PROCESS_STRIP);
  return FinishProcess(result);
}

// The band loop shared by three roads. In memory, both pointers move through full buffers; with
// band output, the source pointer moves and one band buffer is reused; strip-fed, the callback
// supplies each source piece and the output buffer is reused.
int UtilFilter::ProcessBandsCommon() {
  UtilFilterState& s = *m_pState;
  const BandRoad road = s.stripFed      ? BandRoad::StripFed
                        : s.bandedOutput ? BandRoad::BandOutput
                                         : BandRoad::InMemory;
  int result = CommandFilter(UCC_PREPARE);
  if (result != UCR_SUCCESS) {
    CommandFilter(UCC_END_PROCESS);
    return Store(result);
  }
  if (NotifyHost(UCFE_PROCESS_START) != 0) return FinishProcess(UCR_REFUSED);

  const int height = s.sourceHeight;
  int band = s.bandLines;
  int overlap = s.overlapLines;
  UCImageDesc& ws = s.workSource;
  UCImageDesc& wd = s.workDestination;

  if (overlap < 0) {
    // The filter cannot band: it writes the bands itself through NextOutputBand. The bands are
    // counted against the full output height the caller put in the destination's word 17.
    if (road != BandRoad::BandOutput) return FinishProcess(UCR_CANNOT_BAND);
    const int total = s.destination->totalLines > 0 ? s.destination->totalLines : height;
    // NextOutputBand counts this down, so it must hold the full output height before the filter
    // starts. The one strip command below then covers all the bands.
    s.linesRemaining = total;
    wd.totalLines = total;
    wd.height = total;
    result = CommandFilter(UCC_BEGIN_PROCESS);
    if (result == UCR_SUCCESS) result = CommandFilter(UCC_PROCESS_STRIP);
    return FinishProcess(result);
  }

  // The working pointers are overwritten as the loop advances, so the starts of both buffers are
  // kept here for RowAt.
  std::uint8_t* const sourcePixels = s.source->pixels;
  const int sourceStride = s.source->stride;
  std::uint8_t* const destinationPixels = wd.pixels;
  const int destinationStride = wd.stride;

  if (overlap > 0) {
    // The filter may name its own overlap for this run; an answer of 0 or less leaves the value
    // from its info in force.
    const int answer = CommandFilter(UCC_OVERLAP_LINES);
    if (answer > 0) overlap = answer;
  }
  s.linesRemaining = height;
  // Two counts run side by side: this one for source lines still to hand over, linesRemaining for
  // output lines still to make. With overlap the source runs out first.
  int notHandedOver = height;
  // With overlap the first piece holds the band and the lines read beyond it, or the whole
  // image when that is shorter; later pieces hold what the next band needs.
  int piece = overlap > 0 ? std::min(overlap + band, height) : band;
  ResetStripWords(ws, height);
  ws.height = piece;
  // In memory the destination is the whole image; on the other roads it is one reused buffer, so
  // its total is a single band.
  ResetStripWords(wd, road == BandRoad::InMemory ? height : band);
  wd.height = band;
  if (road == BandRoad::StripFed) NotifyHost(UCFE_NEED_SOURCE);

  result = CommandFilter(UCC_BEGIN_PROCESS);
  if (result != UCR_SUCCESS) return FinishProcess(result);
  int outputFirst = 0;
  // For 100 lines, bands of 32 and overlap 4, the source pieces are 36, 32, 32 and 0 lines while
  // the output bands are 32, 32, 32 and 4. The last band has no new source lines: the filter makes
  // it from lines it already holds.
  for (;;) {
    result = CommandFilter(UCC_PROCESS_STRIP);
    if (result != UCR_SUCCESS) return FinishProcess(result);
    // The event goes out before the descriptors advance, so the callback still finds the finished
    // band in the working destination.
    NotifyHost(UCFE_OUTPUT_READY);
    ws.stripFirstLine += piece;
    ws.stripLineCounter += piece;
    ws.stripX = 0;
    notHandedOver -= piece;
    s.linesRemaining -= band;
    outputFirst += band;
    band = std::min(band, s.linesRemaining);
    // Leaves before a piece is set up for a band of no lines.
    if (s.linesRemaining <= 0) break;
    piece = std::min(notHandedOver, band);
    ws.height = piece;
    wd.height = band;
    // An empty piece gets a null pointer, since its first line would lie past the end of the
    // image.
    if (road != BandRoad::StripFed)
      ws.pixels = piece > 0 ? RowAt(sourcePixels, sourceStride, ws.stripFirstLine) : nullptr;
    // Only this road moves the output position. On the others the pointer and first line stay put,
    // so the callback must take each band before the next overwrites it.
    if (road == BandRoad::InMemory) {
      wd.pixels = RowAt(destinationPixels, destinationStride, outputFirst);
      wd.stripFirstLine = outputFirst;
      wd.stripLineCounter = outputFirst;
    }
    // The callback is not asked for source once all lines are handed over, even if output bands
    // remain.
    if (road == BandRoad::StripFed && piece > 0) NotifyHost(UCFE_NEED_SOURCE);
  }
  return FinishProcess(UCR_SUCCESS);
}

int UtilFilter::ProcessBands() {
  UtilFilterState& s = *m_pState;
  s.workSource = *s.source;
  if (s.destination && s.destination->pixels) {
    // Bands are placed at their own lines of the destination.
    if (s.destination->height < s.sourceHeight) return Store(UCR_BAD_ARGUMENT);
    s.workDestination = *s.destination;
  } else {
    // In place: each band is written back over the source lines it came from.
    s.workDestination = *s.source;
  }
  return ProcessBandsCommon();
}

// The destination is used without a test, so EnsureBandDestination must have succeeded first, as
// it has when Execute leads here.
int UtilFilter::ProcessBandsStreaming() {
  UtilFilterState& s = *m_pState;
  s.workSource = *s.source;
  s.workDestination = *s.destination;
  return ProcessBandsCommon();
}

int UtilFilter::ExecuteStreaming(UCFilterCallback callback, unsigned mode, int bandLines) {
  if (!m_pState) return UCR_NO_STATE;
  UtilFilterState& s = *m_pState;
  if (!s.filter) return UCR_NO_FILTER;
  // Zero band lines pass this test but are refused further down, once GetBandLines has capped the
  // value. The source's own pixels are not checked, because the callback supplies them.
  if (!callback || bandLines < 0) return UCR_BAD_ARGUMENT;
  if (!s.source) return Store(UCR_NULL_DESCRIPTOR);
  if ((s.source->format & s.info.formatMask) == 0) return Store(UCR_FORMAT_NOT_ACCEPTED);
  s.stripFed = 1;
  s.mode = static_cast<int>(mode & 15);
  s.bandedOutput = 0;
  s.overlapLines = s.canBand ? s.info.overlapLines : -1;
  if (s.overlapLines < 0) return UCR_CANNOT_BAND;
  if (s.source->width < 1 || s.source->height < 1) return Store(UCR_BAD_ARGUMENT);
  s.bandLines = GetBandLines(bandLines);
  // Pieces of no lines would never finish the image.
  if (s.bandLines < 1) return Store(UCR_BAD_ARGUMENT);
  s.callback = callback;
  const int result = EnsureBandDestination();
  if (result != UCR_SUCCESS) return Store(result);
  return RunPasses(&UtilFilter::AnalyzeStreaming, &UtilFilter::ProcessStreaming);
}

int UtilFilter::AnalyzeStreaming() {
  UtilFilterState& s = *m_pState;
  int result = CommandFilter(UCC_BEGIN_ANALYSIS);
  if (result != UCR_SUCCESS) return Store(result);
  if (NotifyHost(UCFE_ANALYSIS_START) != 0) return RefuseAnalysis();
  UCImageDesc& ws = s.workSource;
  ws = *s.source;
  // Counts the analysis pass only; ProcessBandsCommon sets it afresh. The band height is likewise
  // shrunk in a local, so processing still starts with full bands.
  s.linesRemaining = s.sourceHeight;
  int band = s.bandLines;
  ResetStripWords(ws, s.sourceHeight);
  ws.height = band;
  // The callback must set the pixels for the number of lines in the working source's height. For
  // 100 lines in bands of 32 it is asked for 32, 32, 32 and 4; analysis uses no overlap.
  NotifyHost(UCFE_NEED_SOURCE);
  for (;;) {
    if (CommandFilter(UCC_ANALYZE_STRIP) != UCR_SUCCESS) return RefuseAnalysis();
    ws.stripFirstLine += band;
    ws.stripLineCounter += band;
    ws.stripX = 0;
    s.linesRemaining -= band;
    band = std::min(band, s.linesRemaining);
    ws.height = band;
    if (s.linesRemaining <= 0) break;
    NotifyHost(UCFE_NEED_SOURCE);
  }
  return FinishAnalysis();
}

int UtilFilter::ProcessStreaming() {
  UtilFilterState& s = *m_pState;
  s.workSource = *s.source;
  s.workDestination = *s.destination;
  return ProcessBandsCommon();
}

int UtilFilter::BeginAnalysis(int* linesLeft) {
  // Clearing the code here matters because EndAnalysis returns m_nLastError, which then speaks for
  // this run alone.
  m_nLastError = UCR_SUCCESS;
  if (!m_pState) return Store(UCR_NO_STATE);
  UtilFilterState& s = *m_pState;
  if (!s.filter) return Store(UCR_NO_FILTER);
  if (!s.hasAnalysis) return Store(UCR_NO_ANALYSIS);
  if (!s.source) return Store(UCR_NULL_DESCRIPTOR);
  StartPushedRun(s);
  s.sourceLinesLeft = s.source->height;
  const int result = CommandFilter(UCC_BEGIN_ANALYSIS);
  if (result != UCR_SUCCESS) return Store(result);
  s.sourceLinesPassed = 0;
  if (linesLeft) *linesLeft = s.sourceLinesLeft;
  return UCR_SUCCESS;
}

int UtilFilter::AnalyzeStrip(const UCImageDesc* strip, int* linesLeft) {
  if (!m_pState) return Store(UCR_NO_STATE);
  UtilFilterState& s = *m_pState;
  if (!strip) return Store(UCR_NULL_DESCRIPTOR);
  if (strip->height <= 0) return Store(UCR_BAD_ARGUMENT);
  if (!strip->pixels) return Store(UCR_STRIP_WITHOUT_PIXELS);
  if (s.sourceLinesLeft <= 0) return Store(UCR_NO_LINES_LEFT);
  // A strip taller than what is left is clipped: 40 lines with 30 to go are read as 30.
  // ProcessStrip refuses such a strip instead.
  const int lines = std::min(strip->height, s.sourceLinesLeft);
  UCImageDesc& ws = s.workSource;
  // Only stride and pixels come from the strip; width and format stay those of the source and are
  // what the strip is checked against.
  ws.stride = strip->stride;
  ws.pixels = strip->pixels;
  PlaceStrip(ws, lines, s.sourceLinesPassed);
  // The strip must hold rows of the source's width and format.
  if (strip->width < ws.width || strip->format != ws.format || !IsUsableImageDesc(ws))
    return Store(UCR_BAD_ARGUMENT);
  const int result = CommandFilter(UCC_ANALYZE_STRIP);
  if (result != UCR_SUCCESS) return Store(result);
  // The counters move only after the filter accepted the strip.
  s.sourceLinesPassed += lines;
  s.sourceLinesLeft -= lines;
  if (linesLeft) *linesLeft = s.sourceLinesLeft;
  return UCR_SUCCESS;
}

int UtilFilter::EndAnalysis() {
  if (!m_pState) return Store(UCR_NO_STATE);
  int code = CommandFilter(UCC_END_ANALYSIS);
  if (code != UCR_SUCCESS) Store(code);
  code = CommandFilter(UCC_FREE_ANALYSIS);
  if (code != UCR_SUCCESS) Store(code);
  // Also carries a code stored by an earlier AnalyzeStrip, so a failed strip still shows at the
  // end.
  return m_nLastError;
}

int UtilFilter::BeginProcess(int* overlap, int* linesLeft) {
  m_nLastError = UCR_SUCCESS;
  if (!m_pState) return Store(UCR_NO_STATE);
  UtilFilterState& s = *m_pState;
  // Set ahead of the checks, so the caller reads -1 whenever the call fails.
  if (overlap) *overlap = -1;
  if (!s.filter) return Store(UCR_NO_FILTER);
  if (!s.source) return Store(UCR_NULL_DESCRIPTOR);
  if ((s.source->format & s.info.formatMask) == 0) return Store(UCR_FORMAT_NOT_ACCEPTED);
  if (!s.canBand) return Store(UCR_CANNOT_BAND);
  if (s.source->width < 1 || s.source->height < 1) return Store(UCR_BAD_ARGUMENT);
  StartPushedRun(s);
  // Copied after StartPushedRun, so the destination also starts with reset strip fields and null
  // pixels.
  s.workDestination = s.workSource;
  const int result = CommandFilter(UCC_PREPARE);
  if (result != UCR_SUCCESS) return Store(result);
  int lines = s.info.overlapLines;
  // Asked even when the info names no overlap, unlike in ProcessBandsCommon. The begin command is
  // not sent here but with the first strip, when both working descriptors have pixels.
  const int answer = CommandFilter(UCC_OVERLAP_LINES);
  if (answer > 0) lines = answer;
  s.overlapLines = lines;
  s.sourceLinesLeft = s.source->height;
  s.outputLinesLeft = s.source->height;
  s.sourceLinesPassed = 0;
  s.outputLinesProduced = 0;
  if (overlap) *overlap = lines;
  if (linesLeft) *linesLeft = s.sourceLinesLeft;
  return UCR_SUCCESS;
}

int UtilFilter::GetOverlapLines() { return m_pState ? m_pState->overlapLines : -1; }

int UtilFilter::ProcessStrip(const UCImageDesc* sourceStrip, const UCImageDesc* destinationStrip,
                             int* linesLeft) {
  if (!m_pState) return Store(UCR_NO_STATE);
  UtilFilterState& s = *m_pState;
  // Once the whole source has been handed over, the last output strips are made from the lines
  // the filter already holds: their source strip may be empty or missing.
  const bool sourceDone = s.sourceLinesLeft <= 0 && s.outputLinesLeft > 0 &&
                          (!sourceStrip || sourceStrip->height <= 0);
  if (!destinationStrip || (!sourceStrip && !sourceDone)) return Store(UCR_NULL_DESCRIPTOR);
  if (!destinationStrip->pixels || (!sourceDone && !sourceStrip->pixels))
    return Store(UCR_STRIP_WITHOUT_PIXELS);
  const int sourceLines = sourceDone ? 0 : sourceStrip->height;
  if (!sourceDone && (s.sourceLinesLeft <= 0 || sourceLines > s.sourceLinesLeft))
    return Store(UCR_NO_LINES_LEFT);
  if (s.outputLinesLeft <= 0 || destinationStrip->height > s.outputLinesLeft)
    return Store(UCR_NO_LINES_LEFT);
  if ((!sourceDone && sourceLines <= 0) || destinationStrip->height <= 0)
    return Store(UCR_BAD_ARGUMENT);
  const bool first = s.sourceLinesPassed == 0;
  // The first source strip must hold the whole image or exactly the output lines plus the overlap.
  // For 100 lines, overlap 4 and 32 output lines that means 36 or 100; after 36, 32 and 32 the
  // last 4 output lines need no source strip.
  if (first && sourceLines != s.sourceLinesLeft &&
      sourceLines != destinationStrip->height + s.overlapLines)
    return Store(UCR_BAD_FIRST_STRIP);

  UCImageDesc& ws = s.workSource;
  UCImageDesc& wd = s.workDestination;
  // With the source used up, the last strip's stride and pointer stay in place, but PlaceStrip
  // sets the height to 0.
  if (!sourceDone) {
    ws.stride = sourceStrip->stride;
    ws.pixels = sourceStrip->pixels;
  }
  PlaceStrip(ws, sourceLines, s.sourceLinesPassed);
  wd.stride = destinationStrip->stride;
  wd.pixels = destinationStrip->pixels;
  PlaceStrip(wd, destinationStrip->height, s.outputLinesProduced);
  // Strips hold rows of the source's width and format.
  if (!IsUsableImageDesc(wd) || destinationStrip->width < wd.width) return Store(UCR_BAD_ARGUMENT);
  if (!sourceDone && (!IsUsableImageDesc(ws) || sourceStrip->width < ws.width))
    return Store(UCR_BAD_ARGUMENT);

  int result = UCR_SUCCESS;
  if (first) {
    result = CommandFilter(UCC_BEGIN_PROCESS);
    if (result != UCR_SUCCESS) return Store(result);
  }
  result = CommandFilter(UCC_PROCESS_STRIP);
  if (result != UCR_SUCCESS) return Store(result);
  s.sourceLinesPassed += sourceLines;
  s.sourceLinesLeft -= sourceLines;
  s.outputLinesProduced += destinationStrip->height;
  s.outputLinesLeft -= destinationStrip->height;
  if (linesLeft) *linesLeft = s.sourceLinesLeft;
  return UCR_SUCCESS;
}

int UtilFilter::EndProcess() {
  if (!m_pState) return UCR_NO_STATE;
  const int result = CommandFilter(UCC_END_PROCESS);
  if (result != UCR_SUCCESS) return Store(result);
  return UCR_SUCCESS;
}

// Filter and state stay alive, so the host can still be queried, but a new run needs SetSource
// first.
void UtilFilter::FreeBuffers() {
  if (!m_pState) return;
  UtilFilterState& s = *m_pState;
  s.source.reset();
  s.destination.reset();
  s.parameters.reset();
  for (auto& buffer : s.workBuffers) buffer.reset();
}

int UtilFilter::NotifyHost(int event) {
  // No callback counts as consent: 0 lets a run go on where a non-zero answer would refuse it.
  if (!m_pState || !m_pState->callback) return 0;
  return m_pState->callback(m_pState->userData, event, this);
}

int UtilFilter::ReportProgress(int percent) {
  if (!m_pState) return 0;
  m_pState->percent = percent;
  if (!m_pState->callback) return 0;
  const int result = m_pState->callback(m_pState->userData, UCFE_PROGRESS, this);
  // Read after the callback, so a cancel set during this very event takes effect at once. It
  // outranks the callback's own answer, and only the value 1 counts.
  if (m_pState->cancelRequest == 1) return UCR_CANCEL_REQUESTED;
  return result;
}

std::uint8_t* UtilFilter::AllocWorkBuffer(int index, int size) {
  if (!m_pState || index < 0 || index >= UC_WORK_BUFFER_COUNT || size < 0) return nullptr;
  UCBuffer& buffer = m_pState->workBuffers[index];
  // The old buffer goes first, so both are never held together; its contents are lost even if the
  // new allocation fails.
  buffer.reset();
  // At least one byte is requested, so a null result means failure and not a size of 0. The memory
  // is not cleared.
  buffer.reset(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(std::max(size, 1)))));
  return buffer.get();
}

void UtilFilter::FreeWorkBuffer(int index) {
  if (!m_pState || index < 0 || index >= UC_WORK_BUFFER_COUNT) return;
  m_pState->workBuffers[index].reset();
}

std::uint8_t* UtilFilter::GetWorkBuffer(int index) {
  if (!m_pState || index < 0 || index >= UC_WORK_BUFFER_COUNT) return nullptr;
  return m_pState->workBuffers[index].get();
}

void* UtilFilter::GetParameters() {
  if (!m_pState || !m_pState->takesParameters) return nullptr;
  return m_pState->parameters.get();
}

int UtilFilter::GetParameterLength() {
  if (!m_pState || !m_pState->takesParameters || !m_pState->parameters) return 0;
  return m_pState->parameterLength;
}

int UtilFilter::SetSource(const UCImageDesc* desc) {
  if (!m_pState) return UCR_NO_STATE;
  if (!m_pState->filter) return UCR_NO_FILTER;
  // The old descriptor is released before the new one is copied, so desc must not point at the one
  // held in the state. Null simply clears the source.
  m_pState->source.reset();
  if (desc) {
    m_pState->source.reset(new (std::nothrow) UCImageDesc(*desc));
    if (!m_pState->source) return Store(UCR_OUT_OF_MEMORY);
  }
  return UCR_SUCCESS;
}

int UtilFilter::SetDestination(const UCImageDesc* desc) {
  if (!m_pState) return UCR_NO_STATE;
  if (!m_pState->filter) return UCR_NO_FILTER;
  // As in SetSource, desc must not be the stored descriptor. After a null, the next band-output
  // run has the callback supply a buffer.
  m_pState->destination.reset();
  if (desc) {
    m_pState->destination.reset(new (std::nothrow) UCImageDesc(*desc));
    if (!m_pState->destination) return Store(UCR_OUT_OF_MEMORY);
  }
  return UCR_SUCCESS;
}

// Hands a filter that writes its own bands the next line count, and 0 when done: 100 lines in
// bands of 32 give 32, 32, 32, 4, then 0. The pointer is the same each time, so a band must go out
// through OutputBandReady before the next is written.
int UtilFilter::NextOutputBand(std::uint8_t** band) {
  if (!m_pState || !m_pState->bandedOutput) return UC_NO_BAND_LIMIT;
  UtilFilterState& s = *m_pState;
  if (band) *band = s.destination ? s.destination->pixels : nullptr;
  if (s.linesRemaining <= 0) return 0;
  const int lines = std::min(s.bandLines, s.linesRemaining);
  s.linesRemaining -= lines;
  s.bandLines = std::min(lines, s.linesRemaining);
  return lines;
}

int UtilFilter::OutputBandReady(int lines) {
  if (!m_pState) return 0;
  UCImageDesc& wd = m_pState->workDestination;
  // The height shows the callback just this band, then returns to the full output height that
  // ProcessBandsCommon put in totalLines. The callback's answer is not passed on.
  wd.height = lines;
  NotifyHost(UCFE_OUTPUT_READY);
  wd.height = wd.totalLines;
  return wd.height;
}

bool UtilFilter::IsBandOutput() const { return m_pState && m_pState->bandedOutput; }

void* UtilFilter::GetUserData() const { return m_pState ? m_pState->userData : nullptr; }
void UtilFilter::SetUserData(void* userData) {
  if (m_pState) m_pState->userData = userData;
}
int UtilFilter::GetCancelRequest() const { return m_pState ? m_pState->cancelRequest : 0; }
void UtilFilter::SetCancelRequest(int cancel) {
  if (m_pState) m_pState->cancelRequest = cancel;
}
int UtilFilter::GetPercent() const { return m_pState ? m_pState->percent : 0; }
void UtilFilter::SetPercent(int percent) {
  if (m_pState) m_pState->percent = percent;
}
// Points into the state itself: what a callback writes here on event 16 is what the filter reads
// next.
UCImageDesc* UtilFilter::GetWorkingSource() { return m_pState ? &m_pState->workSource : nullptr; }
UCImageDesc* UtilFilter::GetWorkingDestination() {
  return m_pState ? &m_pState->workDestination : nullptr;
}
UCFilter* UtilFilter::GetFilter() { return m_pState ? m_pState->filter.get() : nullptr; }
