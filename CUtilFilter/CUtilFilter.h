#pragma once
// The common part of the filter front ends: the three entry points, two engine descriptors made
// from images or raw buffers, one engine host per run, and the run's events forwarded to a
// progress window as WM_FILTER_PROGRESS. Every failure is thrown as an enumErrorID.
#include <memory>

#include "filters/UtilFilter.h"
#include "foundation/Check.h"
#include "platform/Types.h"
#include "platform/Window.h"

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

  // The entry points: describe the buffers (with their engine pixel formats) or the images, then
  // Run(argument). Each answers 1 or throws an enumErrorID: EID_FAILED for a null source, for a
  // null destination when the filter needs one, for an unusable source image, and for an
  // argument the filter refuses.
  virtual int ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                   int sourceFormat, void* destination, int destinationWidth,
                                   int destinationHeight, int destinationFormat);
  virtual int ExecuteBuffers(int argument, void* source, int width, int height,
                             void* destination, int destinationWidth, int destinationHeight);
  virtual int ExecuteImages(int argument, CImage* source, CImage* destination);

  // One engine run of the filter over the current descriptors.
  virtual int Run(int argument) = 0;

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
  // Whether the entry points require a destination (a filter that works in place says no).
  virtual bool NeedsDestination() const { return true; }
  // Throws EID_FAILED for an argument the filter refuses; the buffer entry points ask before
  // describing the buffers, ExecuteImages after describing the images.
  virtual void CheckArgument(int /*argument*/) const {}

  // Throws EID_FAILED when the condition does not hold.
  static void Require(bool condition);
  // An engine result as the wrappers report it: nothing for 0, EID_NO_RESOURCE for the engine's
  // out-of-memory code, EID_FAILED for any other failure.
  static void ThrowForEngineResult(int result);

  UCImageDesc m_source;
  UCImageDesc m_destination;
  std::unique_ptr<UtilFilter> m_pHost;
  Window* m_pProgressWindow = nullptr;
};
