#include "render/image/bitmap_jpeg_reader.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <jerror.h>
#include <jpeglib.h>

/* The decompressor comes first so that the library's callbacks, which only
 * see it, can reach the rest. */
struct JpegReader {
  struct jpeg_decompress_struct info;
  struct jpeg_error_mgr errors;
  struct jpeg_progress_mgr progress;
  jmp_buf jump;
  int maxScans;
  int tooManyScans;
  int hasImageHeader;
};

static void jumpOut(j_common_ptr info) { longjmp(((JpegReader*)info)->jump, 1); }

static void stayQuiet(j_common_ptr info) { (void)info; }

/* A progressive stream may hold thousands of tiny scans, each of which costs
 * a pass over the whole coefficient buffer. */
static void limitScans(j_common_ptr info) {
  JpegReader* reader = (JpegReader*)info;
  if (reader->info.input_scan_number > reader->maxScans) {
    reader->tooManyScans = 1;
    jumpOut(info);
  }
}

static int failureStatus(JpegReader* reader) {
  reader->hasImageHeader = 0;
  jpeg_abort_decompress(&reader->info);
  if (!reader->tooManyScans && reader->errors.msg_code == JERR_OUT_OF_MEMORY) return kJpegReadOutOfMemory;
  return kJpegReadCorrupt;
}

/* Runs one step of library calls with the reader's jump target set, so a
 * fatal error inside the step returns here as a status. Nothing but this
 * frame and the step's own frames lie between setjmp and longjmp. */
typedef int (*LibraryStep)(JpegReader* reader, void* arguments);

static int guarded(JpegReader* reader, LibraryStep step, void* arguments) {
  if (setjmp(reader->jump)) return failureStatus(reader);
  return step(reader, arguments);
}

static int createLibraryState(JpegReader* reader, void* maxMemory) {
  jpeg_create_decompress(&reader->info);
  reader->progress.progress_monitor = limitScans;
  reader->info.progress = &reader->progress;
  reader->info.mem->max_memory_to_use = *(long*)maxMemory;
  return kJpegReadOk;
}

JpegReader* jpegReaderCreate(size_t maxMemory, int maxScans) {
  long memoryCap = (long)(maxMemory > (size_t)0x7FFFFFFF ? 0x7FFFFFFF : maxMemory);
  JpegReader* reader = (JpegReader*)calloc(1, sizeof(JpegReader));
  if (!reader) return NULL;
  reader->info.err = jpeg_std_error(&reader->errors);
  reader->errors.error_exit = jumpOut;
  reader->errors.output_message = stayQuiet;
  reader->maxScans = maxScans;
  if (guarded(reader, createLibraryState, &memoryCap) != kJpegReadOk) {
    jpegReaderDestroy(reader);
    return NULL;
  }
  return reader;
}

void jpegReaderDestroy(JpegReader* reader) {
  if (!reader) return;
  jpeg_destroy_decompress(&reader->info);
  free(reader);
}

struct Source {
  const uint8_t* data;
  size_t size;
};

/* The memory source refuses an empty buffer, and an empty stream is simply
 * not a JPEG stream. */
static int setSource(JpegReader* reader, const struct Source* source) {
  if (!source->data || source->size == 0) return 0;
  jpeg_mem_src(&reader->info, source->data, (unsigned long)source->size);
  return 1;
}

static int readTables(JpegReader* reader, void* arguments) {
  if (!setSource(reader, (const struct Source*)arguments)) return kJpegReadCorrupt;
  /* A stream that also holds an image still leaves its tables behind. */
  if (jpeg_read_header(&reader->info, FALSE) == JPEG_HEADER_OK) jpeg_abort_decompress(&reader->info);
  return kJpegReadOk;
}

int jpegReaderReadTables(JpegReader* reader, const uint8_t* data, size_t size) {
  struct Source source = {data, size};
  return guarded(reader, readTables, &source);
}

/* Some writers put an end-of-image marker, or a doubled start-of-image
 * marker, in front of the stream; the library insists on one start marker
 * first. */
static size_t strayMarkerBytes(const uint8_t* data, size_t size) {
  size_t skip = 0;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD9) skip = 2;
  while (size - skip >= 4 && data[skip] == 0xFF && data[skip + 1] == 0xD8 && data[skip + 2] == 0xFF &&
         data[skip + 3] == 0xD8)
    skip += 2;
  return skip;
}

enum { kMaxTablesOnlyStreams = 8 };

/* Tables-only streams before the image update the tables and are passed. */
static int readHeader(JpegReader* reader, void* arguments) {
  int streams = 0;
  if (!setSource(reader, (const struct Source*)arguments)) return kJpegReadCorrupt;
  while (jpeg_read_header(&reader->info, FALSE) != JPEG_HEADER_OK) {
    if (++streams == kMaxTablesOnlyStreams) return kJpegReadCorrupt;
  }
  reader->hasImageHeader = 1;
  return kJpegReadOk;
}

int jpegReaderReadHeader(JpegReader* reader, const uint8_t* data, size_t size, int* width, int* height,
                         int* components) {
  const size_t skip = data ? strayMarkerBytes(data, size) : 0;
  struct Source source = {data ? data + skip : NULL, size - skip};
  int status;
  reader->hasImageHeader = 0;
  status = guarded(reader, readHeader, &source);
  if (status != kJpegReadOk) return status;
  *width = (int)reader->info.image_width;
  *height = (int)reader->info.image_height;
  *components = reader->info.num_components;
  return kJpegReadOk;
}

static uint8_t clampLow(int v) { return (uint8_t)(v < 0 ? 0 : v); }

static void convertRow(const JSAMPLE* in, uint8_t* out, JDIMENSION width, int components) {
  JDIMENSION x;
  for (x = 0; x < width; ++x, out += 4) {
    if (components == 1) {
      out[0] = out[1] = out[2] = in[0];
      in += 1;
    } else if (components == 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      in += 3;
    } else {
      /* Inverted CMYK: k' = 255 - (K >> 1), each channel k' - C/M/Y. */
      const int k = 255 - (in[3] >> 1);
      out[0] = clampLow(k - in[2]);
      out[1] = clampLow(k - in[1]);
      out[2] = clampLow(k - in[0]);
      in += 4;
    }
    out[3] = 255;
  }
}

struct Destination {
  uint8_t* bgra;
  size_t rowBytes;
};

static int readImage(JpegReader* reader, void* arguments) {
  const struct Destination* destination = (const struct Destination*)arguments;
  const int components = reader->info.num_components;
  JSAMPARRAY row;
  if (components == 1) {
    reader->info.out_color_space = JCS_GRAYSCALE;
  } else if (components == 3) {
    reader->info.out_color_space = JCS_RGB;
  } else if (components == 4) {
    reader->info.out_color_space = JCS_CMYK;
  } else {
    return kJpegReadCorrupt;
  }
  jpeg_start_decompress(&reader->info);
  row = (*reader->info.mem->alloc_sarray)((j_common_ptr)&reader->info, JPOOL_IMAGE,
                                          reader->info.output_width * (JDIMENSION)components, 1);
  while (reader->info.output_scanline < reader->info.output_height) {
    const JDIMENSION y = reader->info.output_scanline;
    if (jpeg_read_scanlines(&reader->info, row, 1) != 1) break;
    convertRow(row[0], destination->bgra + (size_t)y * destination->rowBytes, reader->info.output_width,
               components);
  }
  return kJpegReadOk;
}

int jpegReaderReadImage(JpegReader* reader, uint8_t* bgra, size_t rowBytes) {
  struct Destination destination = {bgra, rowBytes};
  int status;
  if (!reader->hasImageHeader) return kJpegReadCorrupt;
  status = guarded(reader, readImage, &destination);
  reader->hasImageHeader = 0;
  jpeg_abort_decompress(&reader->info);
  return status;
}
