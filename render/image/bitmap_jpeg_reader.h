/* The JPEG library behind a C wall. The library reports fatal errors by
 * calling back, and the only way back out of it is longjmp; every entry
 * point below sets its own jump target, so a longjmp never leaves these C
 * functions and never crosses a C++ frame. Failures come back as status
 * codes; warnings (such as data that ends early, which the library pads with
 * an end marker) are silent. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kJpegReadOk = 0,
  kJpegReadCorrupt = -1,
  kJpegReadOutOfMemory = -2,
};

typedef struct JpegReader JpegReader;

/* Null when memory is short. `maxMemory` caps what the library itself may
 * allocate (0 = no cap); `maxScans` stops progressive streams with more. */
JpegReader* jpegReaderCreate(size_t maxMemory, int maxScans);
void jpegReaderDestroy(JpegReader* reader);

/* Reads a tables-only stream (quantization and Huffman tables) that later
 * images of this reader use when they carry none of their own. */
int jpegReaderReadTables(JpegReader* reader, const uint8_t* data, size_t size);

/* Reads the header of the image in `data`, skipping tables-only streams
 * before it; the bytes must stay in place until the image was read. */
int jpegReaderReadHeader(JpegReader* reader, const uint8_t* data, size_t size,
                         int* width, int* height, int* components);

/* Decodes the image into rows of blue, green, red, alpha bytes, top row
 * first: gray gives equal channels, three components red, green and blue,
 * four components inverted CMYK; alpha is 255. A failure may leave some rows
 * written. */
int jpegReaderReadImage(JpegReader* reader, uint8_t* bgra, size_t rowBytes);

#ifdef __cplusplus
}
#endif
