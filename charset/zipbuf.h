/* Compression container for large byte values: an 8-byte header (0x1f 0x8c, method, flags,
 * uncompressed length as u32 little-endian), a raw DEFLATE body and the CRC-32 of the
 * uncompressed data as u32 little-endian. Codes: 0, or 3005-3009 (ZQ_BLOB_*). */
#ifndef ZQ_CHARSET_ZIPBUF_H
#define ZQ_CHARSET_ZIPBUF_H

#include <stdint.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

#define ZQ_BLOB_LENGTH_MISMATCH 3005 /* inflated byte count differs from the header's length */
#define ZQ_BLOB_ENGINE_FAILED 3006   /* damaged or truncated body, CRC mismatch, no room */
#define ZQ_BLOB_NO_MEMORY 3007
#define ZQ_BLOB_MISSING_ARGUMENT 3008
#define ZQ_BLOB_DESCRIPTOR_FAILED 3009 /* seek, size query, read or write on a descriptor */

#define ZQ_BLOB_COMPRESS 1
#define ZQ_BLOB_DECOMPRESS 2
#define ZQ_BLOB_NOT_CONTAINER 3

#define ZQ_BLOB_HEADER_SIZE 8

/* The work record of one call. Descriptor 0 means "none": the engine cannot use descriptor 0. */
typedef struct BlobCompressionState {
  int32_t status;           /* 0 or the first failure's code */
  uint32_t level;           /* 1..9, 6 by default */
  uint64_t outputLength;    /* bytes in the output; the expected length while inflating */
  int32_t inputDescriptor;  /* 0: input from inputBuffer */
  int32_t outputDescriptor; /* 0: output into outputBuffer */
  const unsigned char *inputBuffer;
  uint64_t inputLength;
  uint64_t uncompressedLength; /* from the container header */
  unsigned char *outputBuffer; /* the caller's once handed back; release with free() */
  uint64_t outputCapacity;
  int32_t mode; /* ZQ_BLOB_COMPRESS, ZQ_BLOB_DECOMPRESS, ZQ_BLOB_NOT_CONTAINER */
} BlobCompressionState;

/* The engine. Input from inputDescriptor when non-zero, else from input/inputLength; output to
 * outputDescriptor when non-zero, else into a new buffer handed back through output and
 * outputLength (also after a failure; the caller frees it). Modes other than 1 and 2 do nothing. */
ZQ_EXPORT int RunBlobCompression(int mode, int level, int inputDescriptor, int outputDescriptor,
                                 const unsigned char *input, uint32_t inputLength,
                                 unsigned char **output, uint32_t *outputLength);

ZQ_EXPORT int ZipFileToFile(int level, int inputDescriptor, int outputDescriptor);
ZQ_EXPORT int UnzipFileToFile(int inputDescriptor, int outputDescriptor);
ZQ_EXPORT int ZipBufferToBuffer(int level, const unsigned char *input, uint32_t inputLength,
                                unsigned char **output, uint32_t *outputLength);
/* Data that is not a container gives 0 with a null output and length 0. A container unpacks into
 * a new buffer holding the bytes and one NUL behind them (not counted in the length). */
ZQ_EXPORT int UnzipBufferToBuffer(const unsigned char *input, uint32_t inputLength,
                                  unsigned char **output, uint32_t *outputLength);
ZQ_EXPORT int ZipFileToBuffer(int level, int inputDescriptor, unsigned char **output,
                              uint32_t *outputLength);
ZQ_EXPORT int UnzipFileToBuffer(int inputDescriptor, unsigned char **output,
                                uint32_t *outputLength);
ZQ_EXPORT int ZipBufferToFile(int level, const unsigned char *input, uint32_t inputLength,
                              int outputDescriptor);
ZQ_EXPORT int UnzipBufferToFile(const unsigned char *input, uint32_t inputLength,
                                int outputDescriptor);

/* Engine steps; each records its failure in state->status and returns it. */
ZQ_EXPORT int CheckBlobCompressionHeader(BlobCompressionState *state, uint64_t inputSize);
ZQ_EXPORT int CompressWithHeader(BlobCompressionState *state, uint64_t uncompressedLength);
ZQ_EXPORT int DecompressBlobBody(BlobCompressionState *state, uint64_t bodyLength);

/* One whole pass of zlib; the state's descriptors replace source or destination where non-zero.
 * Return a zlib status: 0 with the bytes produced in *destinationLength at the end of the stream,
 * Z_BUF_ERROR (-5) for a length beyond 32 bits or a pass that stops short, Z_ERRNO (-1) for a
 * failed read or write on a descriptor, other zlib errors unchanged. The deflate pass appends
 * the CRC-32 trailer; the inflate pass reads and checks it. */
ZQ_EXPORT int InflateBuffer(BlobCompressionState *state, unsigned char *destination,
                            uint64_t *destinationLength, const unsigned char *source,
                            uint64_t sourceLength);
ZQ_EXPORT int DeflateBuffer(BlobCompressionState *state, unsigned char *destination,
                            uint64_t *destinationLength, const unsigned char *source,
                            uint64_t sourceLength, int level);

ZQ_END_DECLS

#endif
