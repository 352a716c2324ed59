// The compression container engine. Every fixed form is one call of RunBlobCompression; the
// zlib passes read from a Source and write to a Sink, each either a caller's buffer or a
// descriptor, so buffers and descriptors share one code path.
#include "charset/zipbuf.h"

#define ZLIB_CONST
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "common/alloc.h"

namespace {

// Descriptor I/O goes through a staging area of this size.
constexpr size_t kChunk = 64 * 1024;
// DEFLATE codes at best 258 bytes in 2 bits, so no body inflates to more than 1032 bytes per
// byte; a header that claims more is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
// zlib counts in 32 bits; so do the container's length field and the handed-back length.
constexpr uint64_t kMax32 = UINT32_MAX;

// Packs bytes into a container of a header with the plain length, a raw DEFLATE body and a CRC-32
// of the plain bytes, and unpacks it again. RunBlobCompression fills a BlobCompressionState,
// RunCompress or RunDecompress settles offsets and lengths, and the header and body functions do
// the work. DeflateBuffer and InflateBuffer then build a Source and a Sink, between which Pump
// drives zlib. Descriptor 0 means that the caller's buffer is used instead. The first failure
// stays in the state's status, and the header and body functions return it at once when called
// again.
struct ZqFree {
  void operator()(unsigned char *p) const { zq_free(p); }
};
using Staging = std::unique_ptr<unsigned char[], ZqFree>;

// zlib wants a non-null output pointer even for zero room.
unsigned char gNoRoom;

// Loops because read may deliver less than asked, and retries when a signal interrupts it.
// Failures use zlib's Z_ERRNO so that they travel through Pump like zlib's own codes until
// StatusOf translates them.
int ReadAll(int fd, unsigned char *at, size_t n) {
  while (n > 0) {
    ssize_t got = read(fd, at, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Z_ERRNO;  // an end before the size the descriptor reported
    at += got;
    n -= static_cast<size_t>(got);
  }
  return Z_OK;
}

// Continues after partial writes. A write that takes nothing counts as a failure, otherwise the
// loop could spin forever.
int WriteAll(int fd, const unsigned char *at, size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, at, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Z_ERRNO;
    at += put;
    n -= static_cast<size_t>(put);
  }
  return Z_OK;
}

// Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 0x80 or more
// would overflow. Bytes 10 27 00 00 (hex) give 10000.
uint32_t LoadLe32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The byte order does not depend on the machine: 300 is stored as 2C 01 00 00 (hex).
void StoreLe32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Exactly `length` bytes: one span of the caller's buffer, or read from a descriptor's current
// offset in chunks.
class Source {
 public:
  // Neither the buffer nor the descriptor is owned, so both must outlast the Source. With a
  // nonzero fd, data is ignored.
  Source(int fd, const unsigned char *data, uint64_t length)
      : fd_(fd), data_(data), left_(length) {}

  // Must succeed before the first Next, which reads descriptors into the staging area made here. A
  // null buffer is accepted only for length 0.
  int Init() {
    if (fd_ == 0) return data_ == nullptr && left_ > 0 ? Z_STREAM_ERROR : Z_OK;
    // At least one byte is requested even for empty input, since an allocator may answer a request
    // for 0 bytes with null, which would look like lack of memory.
    size_ = static_cast<size_t>(std::min<uint64_t>(kChunk, std::max<uint64_t>(left_, 1)));
    staging_.reset(static_cast<unsigned char *>(zq_malloc(size_)));
    return staging_ ? Z_OK : Z_MEM_ERROR;
  }

  bool Exhausted() const { return left_ == 0; }

  // The next bytes; none once exhausted.
  int Next(const Bytef **at, uInt *size) {
    // A buffer is handed out as one span of up to 32 bits of length, a descriptor in pieces of at
    // most the staging size. Each descriptor read overwrites the piece before, so callers come
    // back only when avail_in is 0.
    uInt n = static_cast<uInt>(std::min<uint64_t>(left_, fd_ == 0 ? kMax32 : size_));
    *size = 0;
    if (fd_ == 0) {
      *at = data_;
      data_ += n;
    } else {
      if (int rc = ReadAll(fd_, staging_.get(), n); rc != Z_OK) return rc;
      *at = staging_.get();
    }
    left_ -= n;
    *size = n;
    return Z_OK;
  }

 private:
  int fd_;
  const unsigned char *data_;
  uint64_t left_;
  Staging staging_;
  size_t size_ = 0;
};

// At most `limit` bytes: written in place into the caller's buffer, or staged and written to a
// descriptor at its current offset.
class Sink {
 public:
  Sink(int fd, unsigned char *data, uint64_t limit) : fd_(fd), data_(data), limit_(limit) {}

  // Must succeed before the first Offer. A descriptor with limit 0 gets no staging area; Offer
  // then answers with zero room at gNoRoom.
  int Init() {
    if (fd_ == 0) return data_ == nullptr && limit_ > 0 ? Z_STREAM_ERROR : Z_OK;
    size_ = static_cast<size_t>(std::min<uint64_t>(kChunk, limit_));
    if (size_ == 0) return Z_OK;
    staging_.reset(static_cast<unsigned char *>(zq_malloc(size_)));
    return staging_ ? Z_OK : Z_MEM_ERROR;
  }

  // For a descriptor this includes bytes still staged, so it matches what was written only after
  // Flush.
  uint64_t Produced() const { return produced_; }

  // Room for the next bytes (none once the limit is reached); bytes written there are
  // announced with Commit before the next Offer.
  int Offer(Bytef **at, uInt *room) {
    // Room is worked out from committed bytes alone, so room that was offered but left unused is
    // simply offered again. With a descriptor and a limit of 70000, the first room is 65536 bytes
    // and, once that is full and flushed, the next is 4464.
    uint64_t left = limit_ - produced_;
    if (fd_ == 0) {
      *at = left > 0 ? data_ + produced_ : &gNoRoom;
      *room = static_cast<uInt>(std::min(left, kMax32));
      return Z_OK;
    }
    if (staged_ == size_ && size_ > 0) {
      if (int rc = Flush(); rc != Z_OK) return rc;
    }
    *at = size_ > 0 ? staging_.get() + staged_ : &gNoRoom;
    *room = static_cast<uInt>(std::min<uint64_t>(size_ - staged_, left));
    return Z_OK;
  }

  // For a buffer produced_ is also the write position; staged_ counts only what waits for a
  // descriptor.
  void Commit(size_t n) {
    produced_ += n;
    if (fd_ != 0) staged_ += n;
  }

  // The copy may be split: with 2 bytes left in the staging area, a 4-byte trailer puts 2 there,
  // Offer flushes, and the other 2 start the next chunk. Z_BUF_ERROR means the limit is reached.
  int Put(const unsigned char *bytes, size_t n) {
    while (n > 0) {
      Bytef *at;
      uInt room;
      if (int rc = Offer(&at, &room); rc != Z_OK) return rc;
      if (room == 0) return Z_BUF_ERROR;
      size_t take = std::min<size_t>(n, room);
      std::memcpy(at, bytes, take);
      Commit(take);
      bytes += take;
      n -= take;
    }
    return Z_OK;
  }

  // Offer flushes only full staging areas, so a pass must end with this call or its last bytes
  // never reach the descriptor.
  int Flush() {
    if (fd_ == 0 || staged_ == 0) return Z_OK;
    int rc = WriteAll(fd_, staging_.get(), staged_);
    staged_ = 0;
    return rc;
  }

 private:
  int fd_;
  unsigned char *data_;
  uint64_t limit_;
  uint64_t produced_ = 0;
  Staging staging_;
  size_t size_ = 0;
  size_t staged_ = 0;
};

// zlib's own memory goes through the seam too, so tests reach its Z_MEM_ERROR.
voidpf ZAlloc(voidpf, uInt items, uInt size) {
  return zq_calloc(items, size);
}
void ZFree(voidpf, voidpf block) {
  zq_free(block);
}

// Calls fn(stream) until it ends the stream, refilling input and output room as they run out.
// OnInput sees each new chunk of input, OnOutput each run of bytes produced.
template <typename Step, typename OnInput, typename OnOutput>
int Pump(z_stream &zs, Source &src, Sink &sink, Step step, OnInput onInput, OnOutput onOutput) {
  for (;;) {
    // Refilled only when zlib has consumed everything, because Next may overwrite the bytes zlib
    // still points at. An empty source skips this, and the first step already gets Z_FINISH.
    if (zs.avail_in == 0 && !src.Exhausted()) {
      if (int rc = src.Next(&zs.next_in, &zs.avail_in); rc != Z_OK) return rc;
      onInput(zs.next_in, zs.avail_in);
    }
    // At the sink's limit the room stays 0 but the step still runs: inflate may have to read the
    // end-of-block code after the last output byte.
    if (zs.avail_out == 0) {
      if (int rc = sink.Offer(&zs.next_out, &zs.avail_out); rc != Z_OK) return rc;
    }
    uInt inBefore = zs.avail_in;
    uInt outBefore = zs.avail_out;
    // Exhausted turns true as the last piece is handed out, so that piece already goes in with
    // Z_FINISH. It stays true, as deflate allows no other flush value after Z_FINISH.
    int rc = step(zs, src.Exhausted() ? Z_FINISH : Z_NO_FLUSH);
    uInt made = outBefore - zs.avail_out;
    // zlib has moved next_out past the new bytes, so their start lies made bytes back.
    onOutput(zs.next_out - made, made);
    sink.Commit(made);
    if (rc == Z_STREAM_END) return Z_OK;
    // Z_NEED_DICT is positive and no zlib error, but there is no dictionary to supply, so the data
    // counts as bad.
    if (rc == Z_NEED_DICT) return Z_DATA_ERROR;
    // Z_BUF_ERROR only says that this step could not progress; the test below decides whether the
    // stream is stuck.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return rc;
    // Input and room were both refilled above where there was any: the stream is truncated,
    // or its output does not fit.
    if (made == 0 && inBefore == zs.avail_in) return Z_BUF_ERROR;
  }
}

int Deflate(Source &src, Sink &sink, int level) {
  z_stream zs{};
  zs.zalloc = ZAlloc;
  zs.zfree = ZFree;
  // Negative window bits select raw DEFLATE without zlib's own header and checksum; the container
  // brings its own.
  int rc = deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return rc;
  uLong crc = crc32(0, Z_NULL, 0);
  rc = Pump(
      zs, src, sink, [](z_stream &s, int flush) { return deflate(&s, flush); },
      [&](const Bytef *at, uInt n) { crc = crc32(crc, at, n); }, [](const Bytef *, uInt) {});
  // Runs before the result is looked at, so zlib's memory is released on failure too.
  deflateEnd(&zs);
  if (rc != Z_OK) return rc;
  unsigned char trailer[4];
  StoreLe32(trailer, static_cast<uint32_t>(crc));
  // The trailer passes through the sink, so it counts towards the limit and in Produced.
  if ((rc = sink.Put(trailer, sizeof trailer)) != Z_OK) return rc;
  return sink.Flush();
}

// The CRC runs over the output here, where Deflate ran it over the input: both cover the plain
// bytes. Pump stops at the end of the stream and leaves the unread input in zs, where the trailer
// begins.
int Inflate(Source &src, Sink &sink) {
  z_stream zs{};
  zs.zalloc = ZAlloc;
  zs.zfree = ZFree;
  int rc = inflateInit2(&zs, -MAX_WBITS);
  if (rc != Z_OK) return rc;
  uLong crc = crc32(0, Z_NULL, 0);
  rc = Pump(
      zs, src, sink, [](z_stream &s, int) { return inflate(&s, Z_NO_FLUSH); },
      [](const Bytef *, uInt) {}, [&](const Bytef *at, uInt n) { crc = crc32(crc, at, n); });
  // The trailer follows the final block, in what is left of the input.
  unsigned char trailer[4];
  size_t got = 0;
  // The trailer may straddle two pieces: if one ends after its first byte, the loop takes 1, calls
  // Next and takes 3. Input that ends sooner is a data error.
  while (rc == Z_OK && got < sizeof trailer) {
    if (zs.avail_in == 0 &&
        (src.Exhausted() || (rc = src.Next(&zs.next_in, &zs.avail_in)) != Z_OK)) {
      if (rc == Z_OK) rc = Z_DATA_ERROR;
      break;
    }
    size_t take = std::min<size_t>(sizeof trailer - got, zs.avail_in);
    std::memcpy(trailer + got, zs.next_in, take);
    got += take;
    zs.next_in += take;
    zs.avail_in -= static_cast<uInt>(take);
  }
  inflateEnd(&zs);
  if (rc != Z_OK) return rc;
  // Compared before the last Flush, so on a mismatch the staged rest is not written; chunks
  // flushed earlier are already in the descriptor.
  if (LoadLe32(trailer) != static_cast<uint32_t>(crc)) return Z_DATA_ERROR;
  return sink.Flush();
}

// The default covers bad data, lack of room and wrong arguments alike, so a CRC mismatch is
// reported as ZQ_BLOB_ENGINE_FAILED.
int StatusOf(int zrc) {
  switch (zrc) {
    case Z_OK:
      return 0;
    case Z_MEM_ERROR:
      return ZQ_BLOB_NO_MEMORY;
    case Z_ERRNO:
      return ZQ_BLOB_DESCRIPTOR_FAILED;
    default:
      return ZQ_BLOB_ENGINE_FAILED;
  }
}

// Recording the status is what makes later calls on the same state return early.
int Fail(BlobCompressionState *state, int status) {
  state->status = status;
  return status;
}

// Size of the file behind a descriptor.
bool FileSize(int fd, uint64_t *size) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

void RunCompress(BlobCompressionState *st, int level) {
  // A level outside 1 to 9 keeps the 6 that RunBlobCompression has set.
  if (level >= 1 && level <= 9) st->level = static_cast<uint32_t>(level);
  // The output is rewound to its start, while the input below is taken from its current offset.
  if (st->outputDescriptor != 0 && lseek(st->outputDescriptor, 0, SEEK_SET) < 0) {
    Fail(st, ZQ_BLOB_DESCRIPTOR_FAILED);
    return;
  }
  uint64_t n = st->inputLength;
  if (st->inputDescriptor != 0) {
    uint64_t size;
    off_t offset = lseek(st->inputDescriptor, 0, SEEK_CUR);
    if (offset < 0 || !FileSize(st->inputDescriptor, &size)) {
      Fail(st, ZQ_BLOB_DESCRIPTOR_FAILED);
      return;
    }
    // Only what lies behind the offset is packed: 1000 bytes at offset 200 give 800. An offset at
    // or past the end gives 0 instead of wrapping.
    n = size > static_cast<uint64_t>(offset) ? size - static_cast<uint64_t>(offset) : 0;
  } else if (st->inputBuffer == nullptr && st->inputLength > 0) {
    Fail(st, ZQ_BLOB_MISSING_ARGUMENT);
    return;
  }
  CompressWithHeader(st, n);
}

void RunDecompress(BlobCompressionState *st) {
  uint64_t size = st->inputLength;
  if (st->inputDescriptor != 0) {
    // Unlike in RunCompress, the input is read from its start, wherever its offset stood.
    if (lseek(st->inputDescriptor, 0, SEEK_SET) < 0 || !FileSize(st->inputDescriptor, &size)) {
      Fail(st, ZQ_BLOB_DESCRIPTOR_FAILED);
      return;
    }
  } else if (st->inputBuffer == nullptr) {
    Fail(st, ZQ_BLOB_MISSING_ARGUMENT);
    return;
  }
  // Both tests are needed: input that is no container is not an error, so the check returns 0 and
  // tells it only through mode. Past this line, size is at least the header size and the
  // subtraction below cannot wrap.
  if (CheckBlobCompressionHeader(st, size) != 0 || st->mode != ZQ_BLOB_DECOMPRESS) return;
  DecompressBlobBody(st, size - ZQ_BLOB_HEADER_SIZE);
}

}  // namespace

extern "C" {

int CheckBlobCompressionHeader(BlobCompressionState *state, uint64_t inputSize) {
  if (state == nullptr) return ZQ_BLOB_MISSING_ARGUMENT;
  if (state->status != 0) return state->status;
  unsigned char header[ZQ_BLOB_HEADER_SIZE];
  // Input too short for a header is settled without reading, so the descriptor's offset does not
  // move.
  if (inputSize < sizeof header) {
    state->mode = ZQ_BLOB_NOT_CONTAINER;
    return 0;
  }
  if (state->inputDescriptor != 0) {
    // Reads at the current offset, so the caller must have placed the descriptor at the
    // container's start.
    if (ReadAll(state->inputDescriptor, header, sizeof header) != Z_OK) {
      return Fail(state, ZQ_BLOB_DESCRIPTOR_FAILED);
    }
  } else if (state->inputBuffer == nullptr) {
    return Fail(state, ZQ_BLOB_MISSING_ARGUMENT);
  } else {
    std::memcpy(header, state->inputBuffer, sizeof header);
  }
  // Only the magic decides; method and flags are whatever the writer put there.
  if (header[0] != 0x1f || header[1] != 0x8c) {
    state->mode = ZQ_BLOB_NOT_CONTAINER;
    return 0;
  }
  state->uncompressedLength = LoadLe32(header + 4);
  return 0;
}

int CompressWithHeader(BlobCompressionState *state, uint64_t uncompressedLength) {
  if (state == nullptr) return ZQ_BLOB_MISSING_ARGUMENT;
  if (state->status != 0) return state->status;
  const uint64_t n = uncompressedLength;
  // The header holds 32 bits of length; more would make a container that cannot unpack.
  if (n > kMax32) return Fail(state, ZQ_BLOB_ENGINE_FAILED);
  // One capacity for buffer and descriptor alike, no more than a 32-bit length can report.
  const uint64_t capacity = std::min((n + 8) / 100 + n + 20, kMax32);
  const bool toFile = state->outputDescriptor != 0;
  unsigned char header[ZQ_BLOB_HEADER_SIZE] = {0x1f, 0x8c, 2, 0};
  StoreLe32(header + 4, static_cast<uint32_t>(n));
  if (toFile) {
    // The length is known beforehand, so the header goes out complete and the body follows at the
    // offset it leaves; no seek back is needed.
    if (WriteAll(state->outputDescriptor, header, sizeof header) != Z_OK) {
      return Fail(state, ZQ_BLOB_DESCRIPTOR_FAILED);
    }
  } else {
    // For n = 1000 the capacity is 10 + 1000 + 20 = 1030 bytes, and for n = 0 it is 20. Header,
    // body and trailer must all fit, or the pass ends in Z_BUF_ERROR.
    state->outputBuffer = static_cast<unsigned char *>(zq_malloc(capacity));
    if (state->outputBuffer == nullptr) return Fail(state, ZQ_BLOB_NO_MEMORY);
    state->outputCapacity = capacity;
    std::memcpy(state->outputBuffer, header, sizeof header);
  }
  // Goes in as the room behind the header and comes back as the bytes used, trailer included.
  uint64_t made = capacity - sizeof header;
  int rc = DeflateBuffer(state, toFile ? nullptr : state->outputBuffer + sizeof header, &made,
                         state->inputBuffer, n, static_cast<int>(state->level));
  if (rc != Z_OK) return Fail(state, StatusOf(rc));
  const uint64_t total = sizeof header + made;
  if (!toFile) {
    void *shrunk = zq_realloc(state->outputBuffer, total);
    // When realloc fails the old block stays valid, and the state still points to it.
    if (shrunk == nullptr) return Fail(state, ZQ_BLOB_NO_MEMORY);
    state->outputBuffer = static_cast<unsigned char *>(shrunk);
    state->outputCapacity = total;
  }
  state->outputLength = total;
  return 0;
}

int DecompressBlobBody(BlobCompressionState *state, uint64_t bodyLength) {
  if (state == nullptr) return ZQ_BLOB_MISSING_ARGUMENT;
  if (state->status != 0) return state->status;
  const uint64_t expected = state->uncompressedLength;
  // Rounds up the fewest body bytes that could yield the claimed length. A body of 10 bytes can
  // yield 10320, so a claim of 10321 needs 11 and is refused.
  if ((expected + kMaxInflateRatio - 1) / kMaxInflateRatio > bodyLength) {
    return Fail(state, ZQ_BLOB_LENGTH_MISMATCH);
  }
  if (bodyLength > kMax32) return Fail(state, ZQ_BLOB_ENGINE_FAILED);
  const unsigned char *body = nullptr;
  if (state->inputDescriptor != 0) {
    // The seek makes the start of the body independent of where the header check left the offset.
    if (lseek(state->inputDescriptor, ZQ_BLOB_HEADER_SIZE, SEEK_SET) < 0) {
      return Fail(state, ZQ_BLOB_DESCRIPTOR_FAILED);
    }
  } else if (state->inputBuffer == nullptr) {
    return Fail(state, ZQ_BLOB_MISSING_ARGUMENT);
  } else {
    body = state->inputBuffer + ZQ_BLOB_HEADER_SIZE;
  }
  unsigned char *out = nullptr;
  if (state->outputDescriptor == 0) {
    // The extra byte holds a NUL that outputLength does not count; it also makes out[0] valid when
    // the expected length is 0.
    out = static_cast<unsigned char *>(zq_malloc(expected + 1));
    if (out == nullptr) return Fail(state, ZQ_BLOB_NO_MEMORY);
    out[expected] = '\0';
    state->outputBuffer = out;
    state->outputCapacity = expected + 1;
  }
  state->outputLength = expected;
  // The claimed length is the sink's limit: a body that yields more fails in the pass, one that
  // yields less is caught by the comparison at the end.
  int rc = InflateBuffer(state, out, &state->outputLength, body, bodyLength);
  if (rc != Z_OK) {
    // Nothing of a failed pass counts as data.
    state->outputLength = 0;
    if (out != nullptr) out[0] = '\0';
    return Fail(state, StatusOf(rc));
  }
  if (out != nullptr) out[state->outputLength] = '\0';
  if (state->outputLength != expected) return Fail(state, ZQ_BLOB_LENGTH_MISMATCH);
  return 0;
}

// Returns zlib codes and leaves the state's status alone; the state only supplies the descriptors,
// and a nonzero one replaces the matching pointer. *destinationLength is the room on entry and the
// size on success; a failure leaves it unchanged.
int InflateBuffer(BlobCompressionState *state, unsigned char *destination,
                  uint64_t *destinationLength, const unsigned char *source, uint64_t sourceLength) {
  if (state == nullptr || destinationLength == nullptr) return Z_STREAM_ERROR;
  if (*destinationLength > kMax32 || sourceLength > kMax32) return Z_BUF_ERROR;
  Source src(state->inputDescriptor, source, sourceLength);
  Sink sink(state->outputDescriptor, destination, *destinationLength);
  int rc = src.Init();
  if (rc == Z_OK) rc = sink.Init();
  if (rc == Z_OK) rc = Inflate(src, sink);
  if (rc == Z_OK) *destinationLength = sink.Produced();
  return rc;
}

int DeflateBuffer(BlobCompressionState *state, unsigned char *destination,
                  uint64_t *destinationLength, const unsigned char *source, uint64_t sourceLength,
                  int level) {
  if (state == nullptr || destinationLength == nullptr) return Z_STREAM_ERROR;
  // Only the destination is bounded here, because Source hands out longer input in spans that fit
  // zlib's 32-bit counts.
  if (*destinationLength > kMax32) return Z_BUF_ERROR;
  Source src(state->inputDescriptor, source, sourceLength);
  Sink sink(state->outputDescriptor, destination, *destinationLength);
  int rc = src.Init();
  if (rc == Z_OK) rc = sink.Init();
  // Direct callers may pass any level: outside 1 to 9 it becomes 6, so 0 does not select storing
  // without compression.
  if (rc == Z_OK) rc = Deflate(src, sink, level >= 1 && level <= 9 ? level : 6);
  if (rc == Z_OK) *destinationLength = sink.Produced();
  return rc;
}

int RunBlobCompression(int mode, int level, int inputDescriptor, int outputDescriptor,
                       const unsigned char *input, uint32_t inputLength, unsigned char **output,
                       uint32_t *outputLength) {
  // Checked first, as a result in memory could not be handed back without both pointers.
  if (outputDescriptor == 0 && (output == nullptr || outputLength == nullptr)) {
    return ZQ_BLOB_MISSING_ARGUMENT;
  }
  // The work record lives on the stack: nothing of it outlives the call.
  BlobCompressionState st{};
  st.level = 6;
  st.inputDescriptor = inputDescriptor;
  st.outputDescriptor = outputDescriptor;
  st.inputBuffer = input;
  st.inputLength = inputLength;
  st.mode = mode;
  if (mode == ZQ_BLOB_COMPRESS) {
    RunCompress(&st, level);
  } else if (mode == ZQ_BLOB_DECOMPRESS) {
    RunDecompress(&st);
  }
  if (outputDescriptor == 0) {
    // RunDecompress may have changed mode to ZQ_BLOB_NOT_CONTAINER; the caller then gets status 0
    // with null output. After a failure, a buffer already allocated is still handed out, and
    // nothing here frees it.
    bool ran = st.mode == ZQ_BLOB_COMPRESS || st.mode == ZQ_BLOB_DECOMPRESS;
    *output = ran ? st.outputBuffer : nullptr;
    *outputLength = ran ? static_cast<uint32_t>(st.outputLength) : 0;
  }
  return st.status;
}

// Packs from the input's current offset to its end, and writes from the start of the output.
int ZipFileToFile(int level, int inputDescriptor, int outputDescriptor) {
  return RunBlobCompression(ZQ_BLOB_COMPRESS, level, inputDescriptor, outputDescriptor, nullptr, 0,
                            nullptr, nullptr);
}

// Reads the container from the start of the input, but writes at the output's current offset,
// which is not rewound.
int UnzipFileToFile(int inputDescriptor, int outputDescriptor) {
  return RunBlobCompression(ZQ_BLOB_DECOMPRESS, 0, inputDescriptor, outputDescriptor, nullptr, 0,
                            nullptr, nullptr);
}

// On success the block is shrunk to exactly *outputLength bytes, with no NUL behind them.
int ZipBufferToBuffer(int level, const unsigned char *input, uint32_t inputLength,
                      unsigned char **output, uint32_t *outputLength) {
  return RunBlobCompression(ZQ_BLOB_COMPRESS, level, 0, 0, input, inputLength, output,
                            outputLength);
}

// On success a NUL follows the plain bytes, not counted in *outputLength, so text can be used as a
// C string.
int UnzipBufferToBuffer(const unsigned char *input, uint32_t inputLength, unsigned char **output,
                        uint32_t *outputLength) {
  return RunBlobCompression(ZQ_BLOB_DECOMPRESS, 0, 0, 0, input, inputLength, output, outputLength);
}

int ZipFileToBuffer(int level, int inputDescriptor, unsigned char **output,
                    uint32_t *outputLength) {
  return RunBlobCompression(ZQ_BLOB_COMPRESS, level, inputDescriptor, 0, nullptr, 0, output,
                            outputLength);
}

// The input is read from its start, whereas ZipFileToBuffer begins at the current offset.
int UnzipFileToBuffer(int inputDescriptor, unsigned char **output, uint32_t *outputLength) {
  return RunBlobCompression(ZQ_BLOB_DECOMPRESS, 0, inputDescriptor, 0, nullptr, 0, output,
                            outputLength);
}

int ZipBufferToFile(int level, const unsigned char *input, uint32_t inputLength,
                    int outputDescriptor) {
  return RunBlobCompression(ZQ_BLOB_COMPRESS, level, 0, outputDescriptor, input, inputLength,
                            nullptr, nullptr);
}

// No output pointers are passed, so input that is no container gives 0 and leaves the descriptor
// untouched.
int UnzipBufferToFile(const unsigned char *input, uint32_t inputLength, int outputDescriptor) {
  return RunBlobCompression(ZQ_BLOB_DECOMPRESS, 0, 0, outputDescriptor, input, inputLength, nullptr,
                            nullptr);
}

}  // extern "C"
