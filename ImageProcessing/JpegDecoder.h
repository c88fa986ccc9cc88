#pragma once
// The program's own streaming decoder of baseline JPEG and EFF streams (three or four components,
// one interleaved scan). The caller hands it the stream in chunks of any size together with an
// output buffer and collects the whole rows it produces. Every thread has its own decoding
// context, so decodes on different threads do not meet; one thread decodes one stream at a time.
#include "platform/Types.h"

// Answers of DecodeJpegStream.
constexpr int kJpegDecodeRows = 0;        // chunk used up, whole rows in out
constexpr int kJpegDecodeFailed = 1;      // stream cannot be decoded; the context is released
constexpr int kJpegDecodeNeedInput = 2;   // chunk used up, no rows in out
constexpr int kJpegDecodeOutputFull = 3;  // out full of rows; call again with the same chunk
constexpr int kJpegDecodeFinished = 4;    // the last rows are in out; the context is released

// Decodes the next chunk. The first chunk of a stream starts with SOI. out receives rows, top row
// first, width x n bytes each (n = component count: R, G, B and the fourth component); the same
// out buffer, its contents untouched, must be passed to every call of a stream, since the part of
// an MCU row decoded so far waits in it.
// Colours: with an Adobe APP14 segment its transform decides. 0 is no transform: three
// components are R, G, B as stored; four are inverted C, M, Y, K, of which the first three come
// out as 255 minus the stored value (the form the YCCK transform gives) and K as stored. 1 and 2
// are YCbCr and YCCK. Without the segment, a stream whose APP0 marks direct colours keeps its
// samples in the common layouts, and everything else is YCbCr. A chunk of length 0 says that the stream has no more
// bytes: a decoder that still needs some then answers kJpegDecodeFailed.
// variant is reserved and must be 0.
int DecodeJpegStream(const BYTE* chunk, int chunkLength, BYTE* out, int outSize, int* produced,
                     int* width, int* height, int* rowWidth, int* rowCount, int variant);

// The byte order of the colours in each pixel of the rows a stream gives.
enum class JpegPixelOrder {
  kRgb,  // R, G, B: the form DecodeJpegStream gives
  kBgr,  // the first and third bytes exchanged: the blue, green, red of the program's bitmaps
};

// DecodeJpegStream with the pixel order of the stream taken from its first call: a caller that
// wants blue, green, red needs no pass over the rows of its own. Every other byte is the same.
int DecodeJpegStreamInOrder(JpegPixelOrder order, const BYTE* chunk, int chunkLength, BYTE* out,
                            int outSize, int* produced, int* width, int* height, int* rowWidth,
                            int* rowCount);

// Ends any stream under way on this thread: the next call starts a new stream.
void ResetJpegDecoder();
