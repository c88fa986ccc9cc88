#pragma once
// The camera thumbnail (".ctf"): one JPEG picture of the frame at 320 x 240 whose APP7 segment
// holds a small little-endian tag directory with the frame's geometry and three more JPEG
// pictures (the frame picture's transparency mask, a picture of the photo area and its mask).
// The whole segment must fit its 16-bit length, so the three embedded pictures are re-encoded at
// lower qualities until it does. Nothing in the program reads the file back.
#include <array>
#include <functional>
#include <string>

#include "Script/ScriptServices.h"
#include "platform/Types.h"

class CImage;

// Where everything lies. Canvas rectangles are in the frame picture before a portrait page is
// turned; the final ones in the 320 x 240 result.
struct CtfGeometry {
  BOOL portrait = FALSE;  // page width below page height
  SIZE canvas{0, 0};      // 320 x 240, or 240 x 320 for a portrait page
  double scale = 0.0;     // page dots to canvas pixels
  RECT pictureRect{};     // the page in the canvas
  RECT frameRect{};       // the inserted-photo frame in the canvas
  RECT finalPictureRect{};
  RECT finalFrameRect{};
  SIZE areaCanvas{0, 0};  // the photo-area picture: 320 x 240, or 240 x 320 for a tall frame
  double areaScale = 0.0;
  RECT areaBox{};         // the photo box, centred in the area canvas
  BYTE photoOrientation = 0;  // tag 68
  BYTE aspectClass = 0;       // tag 69
  BYTE frameInFront = 0;      // last byte of tag 67
};

class CCtfFile {
 public:
  static constexpr int kMaxQuality = 70;
  static constexpr int kMaxSegmentLength = 65535;
  // The segment's bytes besides the three embedded streams.
  static constexpr int kSegmentFixedLength = 165;
  static constexpr int kStreamBufferBytes = 512000;

  // Keeps what Write needs; the quality is limited to 70. FALSE for a quality below 1.
  BOOL Setup(const CameraLayoutFacts& layout, const std::string& path,
             const std::string& backgroundPath, int quality);
  // Computes the geometry, renders the pictures and writes the file: 1; -1 when the segment
  // cannot be made small enough; 0 for any other failure (the file is then not written).
  int Write();

  // FALSE when the layout has no inserted-photo frame or an empty page or frame.
  static BOOL ComputeGeometry(const CameraLayoutFacts& layout, CtfGeometry* out);

  // Encodes stream 0, 1 or 2 at a quality; false on failure.
  using StreamEncoder = std::function<bool(int stream, int quality, std::string* bytes)>;
  // The three streams at quality, then, while the segment is too long, at 10 less each round
  // (first stream 0, then 1, then 2, checking after each). 1; -1 when it does not fit even at
  // the lowest quality; 0 when an encoding fails.
  static int FitStreams(const StreamEncoder& encode, int quality,
                        std::array<std::string, 3>* streams, int* finalQuality);

  // A baseline JPEG of the image's colours (24-bit rows from the top, sampling mode 1), coded in
  // bands of 32 rows into a work buffer of kStreamBufferBytes.
  static bool EncodeImage(CImage& image, int quality, std::string* bytes);

  // The file's bytes: SOI, the APP7 segment, then the main stream without its own SOI.
  static std::string BuildFile(const CtfGeometry& geometry,
                               const std::array<std::string, 3>& streams,
                               const std::string& mainStream);

 private:
  bool Render(const CtfGeometry& g, CImage* frame, CImage* area) const;
  bool DrawBackground(CImage* canvas, double left, double top, double width, double height,
                      const RECT& clip) const;

  CameraLayoutFacts m_layout;
  std::string m_strPath;
  std::string m_strBackgroundPath;
  int m_nQuality = kMaxQuality;
};
