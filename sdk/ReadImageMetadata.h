#pragma once
// Reads the shooting data of a photo file (JPEG with Exif or the maker's text block, or TIFF) and
// the maker's print-correction data. Only the structures needed are read, in pieces; every
// offset and length from the file is checked against the structure holding it, a directory chain
// that loops is cut, and a value that does not fit its text field is written clamped.
#include "sdk/ImageMetadata.h"

enum : int {
  // The data was read; the result is also the state.
  kMetadataPlain = 0,             // no print-correction data, Exif version below 0220 or none
  kMetadataCorrectionInExif = 1,  // print-correction data named by tag 0xC4A5
  kMetadataCorrectionInApp6 = 2,  // print-correction data in the APP6 "MVQOR" segment
  kMetadataCorrectionInMakerNote = 3,
  kMetadataExif220 = 4,           // Exif 0220 or later, no print-correction data
  kMetadataUnusableImage = 5,     // a photometric interpretation a print cannot use
  kMetadataNotReadable = 100,     // cannot be opened, neither JPEG nor TIFF, or a JPEG whose
                                  // first segment is neither APP0 nor APP1
  kMetadataBadArgument = 101,     // a null argument; nothing is opened
};

// path is in the program's path form. Both records are cleared once the file is open. A JPEG
// gives its Exif data whatever segments come before it (JFIF, an ICC profile); print-correction
// data in an APP6 segment is preferred to that in the Exif block. An ICC profile (tag 34675 or an
// APP2 "ICC_PROFILE" segment) makes the state 0; a photometric interpretation other than
// grey (0, 1), RGB (2), palette (3) or YCbCr (6) makes it 5. An entry type outside 1..12 ends the
// reading with the shooting data cleared.
int ReadImageMetadata(const char* path, ImageMetadata* meta, int* state, PrintCorrectionData* correction);
