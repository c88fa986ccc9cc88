#pragma once
// The common part of the filter front ends: two engine descriptors made from images or raw
// buffers, one engine host per run, and the run's events forwarded to a progress window as
// WM_FILTER_PROGRESS. Every failure is thrown as an enumErrorID.
#include "filters/UtilFilter.h"
#include "foundation/Check.h"
#include "platform/types.h"
#include "platform/window.h"

class CImage;

// Sent, not posted: wParam the engine's event code, lParam the percentage for a progress event
// (event 1), else 0.
constexpr UINT WM_FILTER_PROGRESS = WM_USER + 1;

class CUtilFilter {
 public:
  CUtilFilter();
  CUtilFilter(const CUtilFilter&) = delete;
  CUtilFilter& operator=(const CUtilFilter&) = delete;
  virtual ~CUtilFilter();

  // The window is not owned; null sends nothing. Always 1.
  virtual int SetProgressWindow(Window* window);
  // Describes two 32-bit buffers (the destination only when it is not null). Always 1.
  virtual int SetBuffers(void* source, int width, int height, void* destination,
                         int destinationWidth, int destinationHeight);
  // Describes a 32-bit source image and, when it is usable, a 32-bit destination image; 0 (with
  // both descriptors at their defaults) when the source is unusable.
  virtual int SetImages(CImage* source, CImage* destination);
  // Both descriptors to their defaults; a host left from an interrupted run is deleted.
  virtual void Reset();
  // Sends WM_FILTER_PROGRESS to the progress window; the window's answer, 0 without one.
  virtual int OnProgress(int event, UtilFilter* host);

  // Sets both engine pixel formats and the row strides that follow from them. Throws
  // EID_FAILED for a format other than 1, 2, 4 or 8. Always 1.
  int SetPixelFormats(int sourceFormat, int destinationFormat);

  // The callback handed to the engine; user data is the wrapper. Never refuses an event.
  static int ProgressCallback(void* userData, int event, UtilFilter* host);

  const UCImageDesc& GetSourceDesc() const { return m_source; }
  const UCImageDesc& GetDestinationDesc() const { return m_destination; }

 protected:
  // One engine run over the current descriptors (destination null: none); throws enumErrorID.
  int RunFilter(int filterId, const UCImageDesc* destination, int parameterLength,
                const void* parameters);
  // Throws EID_FAILED when the condition does not hold.
  static void Require(bool condition);
  // An engine result as the wrappers report it: nothing for 0, EID_NO_RESOURCE for the engine's
  // out-of-memory code, EID_FAILED for any other failure.
  static void ThrowForEngineResult(int result);

  UCImageDesc m_source;
  UCImageDesc m_destination;
  UtilFilter* m_pHost = nullptr;
  Window* m_pProgressWindow = nullptr;
};
