// The compression container: its bytes checked against zlib called directly, every fixed form
// between buffers and descriptors, damaged containers, missing arguments and failing memory.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/charset.h"
#include "support/alloc_fault.h"

namespace {

using Bytes = std::vector<unsigned char>;

enum class End { kBuffer, kFile };
const End kEnds[] = {End::kBuffer, End::kFile};

// A regular file in memory; never descriptor 0, which the engine reads as "none".
class MemFile {
 public:
  MemFile() {
    fd_ = memfd_create("zip_test", 0);
    // memfd_create hands out 0 when standard input is closed. The descriptor is duplicated while 0
    // is still in use, so dup has to pick a higher number; after that 0 can be closed.
    if (fd_ == 0) {
      int other = dup(fd_);
      close(fd_);
      fd_ = other;
    }
    EXPECT_GT(fd_, 0);
  }
  explicit MemFile(const Bytes &content) : MemFile() {
    EXPECT_EQ(write(fd_, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // The write leaves the offset at the end, and compression reads from the current offset, so
    // without the rewind it would see an empty file.
    EXPECT_EQ(lseek(fd_, 0, SEEK_SET), 0);
  }
  ~MemFile() { close(fd_); }
  MemFile(const MemFile &) = delete;
  MemFile &operator=(const MemFile &) = delete;

  int fd() const { return fd_; }
  Bytes Content() const {
    // Seeking to the end yields the size but moves the offset there, so the tests call this after
    // the engine is done with the descriptor. pread then reads from byte 0 whatever the offset is.
    off_t size = lseek(fd_, 0, SEEK_END);
    EXPECT_GE(size, 0);
    Bytes all(size > 0 ? static_cast<size_t>(size) : 0);
    EXPECT_EQ(pread(fd_, all.data(), all.size(), 0), static_cast<ssize_t>(all.size()));
    return all;
  }

 private:
  int fd_;
};

struct Outcome {
  int status;
  Bytes out;
  // Tells "not a container" (null pointer, status 0) from an empty value (a real buffer, length
  // 0). It stays false for file output.
  bool nullOutput = false;
};

// Takes over a buffer the engine handed back; an unpacked buffer must hold a NUL behind it.
Outcome TakeBuffer(int status, unsigned char *out, uint32_t length, bool unpacked) {
  // The null check is recorded before the buffer is freed. The bytes are copied on status 0 alone,
  // but the buffer is released on failure too; free accepts null.
  Outcome r{status, {}, out == nullptr};
  if (out != nullptr && status == 0) {
    r.out.assign(out, out + length);
    if (unpacked) {
      EXPECT_EQ(out[length], 0) << "no NUL behind the unpacked bytes";
    }
  }
  std::free(out);
  return r;
}

Outcome Zip(int level, const Bytes &in, End from, End to) {
  // Both files exist whichever form runs, even where a buffer takes their place. For file output
  // the content is returned on failure as well, so a test can check what was written.
  MemFile src(in);
  MemFile dst;
  unsigned char *out = nullptr;
  uint32_t length = 99;
  int status;
  if (from == End::kBuffer && to == End::kBuffer) {
    status = ZipBufferToBuffer(level, in.data(), static_cast<uint32_t>(in.size()), &out, &length);
  } else if (from == End::kBuffer) {
    status = ZipBufferToFile(level, in.data(), static_cast<uint32_t>(in.size()), dst.fd());
  } else if (to == End::kBuffer) {
    status = ZipFileToBuffer(level, src.fd(), &out, &length);
  } else {
    status = ZipFileToFile(level, src.fd(), dst.fd());
  }
  if (to == End::kBuffer) return TakeBuffer(status, out, length, false);
  return {status, dst.Content()};
}

Outcome Unzip(const Bytes &in, End from, End to) {
  MemFile src(in);
  MemFile dst;
  unsigned char *out = nullptr;
  uint32_t length = 99;
  int status;
  // An empty input is still a buffer (a null one is a missing argument).
  const unsigned char *data = in.empty() ? reinterpret_cast<const unsigned char *>("") : in.data();
  if (from == End::kBuffer && to == End::kBuffer) {
    status = UnzipBufferToBuffer(data, static_cast<uint32_t>(in.size()), &out, &length);
  } else if (from == End::kBuffer) {
    status = UnzipBufferToFile(data, static_cast<uint32_t>(in.size()), dst.fd());
  } else if (to == End::kBuffer) {
    status = UnzipFileToBuffer(src.fd(), &out, &length);
  } else {
    status = UnzipFileToFile(src.fd(), dst.fd());
  }
  if (to == End::kBuffer) {
    Outcome r = TakeBuffer(status, out, length, true);
    if (r.nullOutput) {
      EXPECT_EQ(length, 0u);
    }
    return r;
  }
  return {status, dst.Content()};
}

// How another writer may have run zlib: any strategy and memory level, and full flush points
// (each ends a block with an empty stored block) inside the data.
struct DeflateSettings {
  // The defaults have to match the engine's own settings, because HeaderBodyAndTrailerMatchZlib
  // and BuffersAndFilesAgree compare compressed bytes and not just the unpacked data.
  int level = 6;
  int strategy = Z_DEFAULT_STRATEGY;
  int memLevel = 8;
  // Positions in the input in ascending order, since RawDeflate subtracts each from the next in
  // unsigned arithmetic.
  std::vector<size_t> fullFlushAt = {};
};

// zlib called directly: a raw DEFLATE stream with the container's window.
Bytes RawDeflate(const Bytes &in, const DeflateSettings &how) {
  z_stream zs{};
  // A negative window size asks zlib for a raw stream, without its own header and checksum; 15 is
  // a 32 KiB window.
  EXPECT_EQ(deflateInit2(&zs, how.level, Z_DEFLATED, -15, how.memLevel, how.strategy), Z_OK);
  // The bound counts one finishing call. Each full flush adds some bytes, and the 16 spare bytes
  // per flush keep the buffer large enough for deflate to end in a single Z_FINISH call.
  Bytes out(deflateBound(&zs, in.size()) + 16 * how.fullFlushAt.size());
  zs.next_in = const_cast<Bytef *>(in.data());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  size_t from = 0;
  for (size_t at : how.fullFlushAt) {
    zs.avail_in = static_cast<uInt>(at - from);
    EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    from = at;
  }
  zs.avail_in = static_cast<uInt>(in.size() - from);
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

Bytes RawDeflate(const Bytes &in, int level) {
  return RawDeflate(in, DeflateSettings{.level = level});
}

Bytes RawInflate(const unsigned char *in, size_t n, size_t expected) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
  // One byte more than expected lets a stream that yields too much be seen as a wrong size or a
  // missing stream end.
  Bytes out(expected + 1);
  zs.next_in = const_cast<Bytef *>(in);
  zs.avail_in = static_cast<uInt>(n);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

uint32_t Crc(const Bytes &b) {
  return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

void PutLe32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

uint32_t GetLe32(const unsigned char *p) {
  // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80 or
  // more shifted by 24 would not fit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A container made without the code under test.
Bytes Container(const Bytes &data, const DeflateSettings &how, unsigned char method = 2,
                unsigned char flags = 0) {
  // The layout is 8 bytes of header (two fixed bytes, method, flags, length of the unpacked data
  // in little-endian order), the raw DEFLATE body, and the CRC-32 of the unpacked data in 4 bytes,
  // also little-endian. That makes 12 bytes around the body.
  Bytes c = {0x1f, 0x8c, method, flags};
  PutLe32(c, static_cast<uint32_t>(data.size()));
  Bytes body = RawDeflate(data, how);
  c.insert(c.end(), body.begin(), body.end());
  PutLe32(c, Crc(data));
  return c;
}

Bytes Container(const Bytes &data, unsigned char method = 2, unsigned char flags = 0,
                int level = 6) {
  return Container(data, DeflateSettings{.level = level}, method, flags);
}

Bytes Text(size_t n) {
  static const char *const words[] = {"entry ", "schema ", "field ", "value ", "status\n", "42 "};
  // The fixed seed gives the same text on each run, and a shorter text is a prefix of a longer
  // one. The last word may be cut by the resize.
  std::mt19937 rng(7);
  Bytes b;
  while (b.size() < n) {
    const char *w = words[rng() % 6];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

Bytes Random(size_t n) {
  std::mt19937 rng(11);
  Bytes b(n);
  for (auto &c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// Allocations through the library's seam while fn runs.
template <typename Fn>
long AllocationsDuring(Fn fn) {
  // 2^40 is beyond what a test reaches, so the guard counts without failing anything. The count is
  // read before the guard is destroyed on return.
  zq::test::FailNthAllocation never(1L << 40);
  fn();
  return zq_alloc_calls();
}

TEST(ZipFormat, EmptyInputGivesZeroLengthAndZeroCrc) {
  Outcome z = Zip(0, {}, End::kBuffer, End::kBuffer);
  ASSERT_EQ(z.status, 0);
  // Header; one final fixed-Huffman block holding only its end code (bits 1, 01, 0000000);
  // CRC 0.
  EXPECT_EQ(z.out, (Bytes{0x1f, 0x8c, 2, 0, 0, 0, 0, 0, 0x03, 0x00, 0, 0, 0, 0}));
  Outcome u = Unzip(z.out, End::kBuffer, End::kBuffer);
  EXPECT_EQ(u.status, 0);
  EXPECT_FALSE(u.nullOutput);  // an empty value, not "not a container"
  EXPECT_TRUE(u.out.empty());
}

// Worked by hand: one final stored block (01, LEN 3, NLEN ~3) and the CRC-32 of "abc",
// 0x352441c2.
TEST(ZipFormat, HandMadeStoredContainerUnpacks) {
  const Bytes c = {0x1f, 0x8c, 2,    0,   3,   0,   0,    0,    0x01, 0x03,
                   0x00, 0xfc, 0xff, 'a', 'b', 'c', 0xc2, 0x41, 0x24, 0x35};
  for (End from : kEnds) {
    for (End to : kEnds) {
      // No compressor takes part here, so the reader is checked even if Container and the engine
      // shared a wrong idea of the format.
      Outcome u = Unzip(c, from, to);
      EXPECT_EQ(u.status, 0);
      EXPECT_EQ(u.out, (Bytes{'a', 'b', 'c'}));
    }
  }
}

TEST(ZipFormat, HeaderBodyAndTrailerMatchZlib) {
  for (const Bytes &data : {Bytes{'a', 'b', 'c'}, Text(5000), Random(3000)}) {
    for (int level : {1, 6, 9}) {
      Outcome z = Zip(level, data, End::kBuffer, End::kBuffer);
      ASSERT_EQ(z.status, 0);
      // 8 bytes of header and 4 of trailer; a shorter result would make the iterator ranges below
      // invalid.
      ASSERT_GE(z.out.size(), 12u);
      EXPECT_EQ(GetLe32(z.out.data() + 4), data.size());
      EXPECT_EQ(GetLe32(z.out.data() + z.out.size() - 4), Crc(data));
      // The body is exactly what zlib's raw deflate makes at that level.
      EXPECT_EQ(Bytes(z.out.begin() + 8, z.out.end() - 4), RawDeflate(data, level)) << level;
      EXPECT_EQ(RawInflate(z.out.data() + 8, z.out.size() - 12, data.size()), data);
    }
  }
  Outcome three = Zip(0, {'x', 'y', 'z'}, End::kBuffer, End::kBuffer);
  EXPECT_EQ(Bytes(three.out.begin() + 4, three.out.begin() + 8), (Bytes{3, 0, 0, 0}));
}

TEST(ZipFormat, LevelsOutsideOneToNineMeanSix) {
  const Bytes data = Text(20000);
  const Bytes six = Zip(6, data, End::kBuffer, End::kBuffer).out;
  for (int level : {0, -1, 10, 100})
    EXPECT_EQ(Zip(level, data, End::kBuffer, End::kBuffer).out, six);
  // Shows that the level does reach zlib; if it were ignored, the comparisons above would hold for
  // that reason alone.
  EXPECT_NE(Zip(1, data, End::kBuffer, End::kBuffer).out, six);
}

// Every way in and out gives the same container and the same bytes back, also for data larger
// than a descriptor chunk and for incompressible data, whose body outgrows the input.
TEST(ZipForms, BuffersAndFilesAgree) {
  // Bytes{0} is one zero byte, not an empty vector: the braces list the elements.
  for (const Bytes &data : {Bytes{}, Bytes{0}, Text(100), Text(300000), Random(70000)}) {
    const Bytes reference = Container(data);
    for (End from : kEnds) {
      for (End to : kEnds) {
        SCOPED_TRACE(::testing::Message()
                     << data.size() << " bytes, from " << static_cast<int>(from) << " to "
                     << static_cast<int>(to));
        Outcome z = Zip(6, data, from, to);
        EXPECT_EQ(z.status, 0);
        EXPECT_EQ(z.out, reference);
        Outcome u = Unzip(reference, from, to);
        EXPECT_EQ(u.status, 0);
        EXPECT_EQ(u.out, data);
      }
    }
  }
}

TEST(ZipForms, ForeignContainerWithOddMethodAndFlagsUnpacks) {
  const Bytes data = Text(4000);
  for (End from : kEnds) {
    for (End to : kEnds) {
      // Method 8 and flags 0xff show that the reader accepts other values in header bytes 2 and 3,
      // and level 9 that it needs no particular level.
      Outcome u = Unzip(Container(data, 8, 0xff, 9), from, to);
      EXPECT_EQ(u.status, 0);
      EXPECT_EQ(u.out, data);
    }
  }
}

// Whatever zlib settings the writer chose, the container unpacks on every path.
TEST(ZipForms, ContainersOfOtherZlibSettingsUnpack) {
  const Bytes text = Text(200000);
  const Bytes random = Random(100000);
  const struct {
    const char *what;
    const Bytes &data;
    DeflateSettings how;
  } cases[] = {
      {"stored only", text, {.level = 0}},
      {"Huffman only", text, {.strategy = Z_HUFFMAN_ONLY}},
      {"run lengths", text, {.strategy = Z_RLE}},
      {"fixed codes", text, {.strategy = Z_FIXED}},
      {"filtered, small memory", random, {.level = 9, .strategy = Z_FILTERED, .memLevel = 1}},
      {"full flushes", text, {.level = 1, .fullFlushAt = {0, 1, 65536, 65537, 199999}}},
      {"full flushes, random", random, {.fullFlushAt = {40000, 80000}}},
  };
  for (const auto &c : cases) {
    // The flush positions 0, 1, 65536, 65537 and 199999 split the 200000 bytes into stretches of
    // 0, 1, 65535, 1, 134462 and 1. The reader thus meets an empty stored block before the first
    // data byte and two more with a single byte between them.
    const Bytes container = Container(c.data, c.how);
    for (End from : kEnds) {
      for (End to : kEnds) {
        Outcome u = Unzip(container, from, to);
        EXPECT_EQ(u.status, 0) << c.what;
        EXPECT_TRUE(u.out == c.data) << c.what;
      }
    }
  }
}

TEST(ZipForms, CompressionReadsTheRestOfTheInputFile) {
  const Bytes data = Text(1000);
  MemFile src(data);
  ASSERT_EQ(lseek(src.fd(), 100, SEEK_SET), 100);
  unsigned char *out = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(ZipFileToBuffer(6, src.fd(), &out, &length), 0);
  Outcome r = TakeBuffer(0, out, length, false);
  EXPECT_EQ(r.out, Container(Bytes(data.begin() + 100, data.end())));
}

// The container is written from the start of the output file, which is not truncated; what
// stands behind the trailer is not read.
TEST(ZipForms, OutputFileIsOverwrittenFromTheStart) {
  const Bytes data = Text(50);
  const Bytes junk(4096, 0xAA);
  MemFile dst(junk);
  ASSERT_EQ(lseek(dst.fd(), 77, SEEK_SET), 77);
  ASSERT_EQ(ZipBufferToFile(6, data.data(), static_cast<uint32_t>(data.size()), dst.fd()), 0);
  const Bytes written = dst.Content();
  const Bytes expected = Container(data);
  ASSERT_EQ(written.size(), junk.size());
  EXPECT_EQ(Bytes(written.begin(), written.begin() + expected.size()), expected);
  EXPECT_EQ(written.back(), 0xAA);
  EXPECT_EQ(Unzip(written, End::kFile, End::kBuffer).out, data);
}

TEST(ZipForms, DecompressionWritesAtTheOutputsOffset) {
  const Bytes data = Text(300);
  const Bytes c = Container(data);
  MemFile dst(Bytes{'h', 'e', 'a', 'd'});
  // Decompression, unlike compression, does not seek its output, so without this step "head" would
  // be overwritten.
  ASSERT_EQ(lseek(dst.fd(), 4, SEEK_SET), 4);
  ASSERT_EQ(UnzipBufferToFile(c.data(), static_cast<uint32_t>(c.size()), dst.fd()), 0);
  Bytes expected = {'h', 'e', 'a', 'd'};
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(dst.Content(), expected);
}

TEST(ZipForms, DataThatIsNoContainerIsHandedBackAsNothing) {
  const Bytes cases[] = {
      {}, {0x1f, 0x8c, 2, 0, 0, 0, 0}, {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 3, 0}, Text(100)};
  // The inputs are nothing at all, a header one byte short of 8, a gzip header, whose second byte
  // is 8b instead of 8c, and plain text. They count as "not a container" and not as damage: status
  // 0, null buffer, file left empty.
  for (const Bytes &data : cases) {
    for (End from : kEnds) {
      Outcome buf = Unzip(data, from, End::kBuffer);
      EXPECT_EQ(buf.status, 0);
      EXPECT_TRUE(buf.nullOutput);
      Outcome file = Unzip(data, from, End::kFile);
      EXPECT_EQ(file.status, 0);
      EXPECT_TRUE(file.out.empty());
    }
  }
}

struct Damage {
  const char *what;
  void (*apply)(Bytes &);
  int status;
};

void SetLength(Bytes &c, uint32_t v) {
  for (int i = 0; i < 4; ++i) c[4 + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(ZipDamage, EveryFormReportsTheSameCode) {
  const Bytes data = Text(2000);
  // A claimed length above what the intact body yields gives 3005, and so does a length of 2000
  // with nothing behind the header. A length too small, a cut or altered body and a wrong or
  // incomplete CRC give 3006, as does the bare header once its length is 0.
  const Damage cases[] = {
      {"length one more", [](Bytes &c) { SetLength(c, GetLe32(c.data() + 4) + 1); }, 3005},
      {"length one less", [](Bytes &c) { SetLength(c, GetLe32(c.data() + 4) - 1); }, 3006},
      {"length impossible", [](Bytes &c) { SetLength(c, 0xFFFFFFFFu); }, 3005},
      {"crc byte", [](Bytes &c) { c[c.size() - 2] ^= 0x10; }, 3006},
      {"trailer cut", [](Bytes &c) { c.erase(c.end() - 2, c.end()); }, 3006},
      {"body cut", [](Bytes &c) { c.erase(c.begin() + c.size() / 2, c.end()); }, 3006},
      {"body byte", [](Bytes &c) { c[9] ^= 0xFF; }, 3006},
      {"header only", [](Bytes &c) { c.erase(c.begin() + 8, c.end()); }, 3005},
      {"header only, length 0", [](Bytes &c) { c.erase(c.begin() + 8, c.end()), SetLength(c, 0); },
       3006},
  };
  for (const Damage &d : cases) {
    Bytes c = Container(data);
    d.apply(c);
    for (End from : kEnds) {
      for (End to : kEnds) {
        EXPECT_EQ(Unzip(c, from, to).status, d.status) << d.what;
      }
    }
  }
}

// A header claiming 4 GiB in a few bytes is refused before memory is taken for it.
TEST(ZipDamage, ImpossibleLengthAllocatesNothing) {
  Bytes c = Container(Text(10));
  SetLength(c, 0xFFFFFFFFu);
  unsigned char *out = nullptr;
  uint32_t length = 1;
  EXPECT_EQ(AllocationsDuring([&] {
              EXPECT_EQ(
                  UnzipBufferToBuffer(c.data(), static_cast<uint32_t>(c.size()), &out, &length),
                  3005);
            }),
            0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(ZipArguments, MissingOutputPointersGive3008AndAllocateNothing) {
  const Bytes c = Container(Text(10));
  const unsigned char *in = c.data();
  const uint32_t n = static_cast<uint32_t>(c.size());
  MemFile src(c);
  unsigned char *out = nullptr;
  uint32_t length = 0;
  // Each call lacks an output it needs; the last goes to RunBlobCompression itself with both
  // output pointers null. The lambdas capture by reference, so src, out and length must outlive
  // this array.
  const std::function<int()> calls[] = {
      [&] { return ZipBufferToBuffer(6, in, n, &out, nullptr); },
      [&] { return ZipBufferToBuffer(6, in, n, nullptr, &length); },
      [&] { return UnzipBufferToBuffer(in, n, &out, nullptr); },
      [&] { return UnzipBufferToBuffer(in, n, nullptr, &length); },
      [&] { return ZipFileToBuffer(6, src.fd(), &out, nullptr); },
      [&] { return UnzipFileToBuffer(src.fd(), nullptr, &length); },
      [&] { return RunBlobCompression(1, 6, 0, 0, in, n, nullptr, nullptr); },
  };
  for (const auto &call : calls) {
    EXPECT_EQ(AllocationsDuring([&] { EXPECT_EQ(call(), 3008); }), 0);
  }
  EXPECT_EQ(out, nullptr);
}

TEST(ZipArguments, MissingInputGives3008) {
  // Pointing out at itself gives it a value that is not null, so the checks show that the engine
  // clears it when it reports the error.
  unsigned char *out = reinterpret_cast<unsigned char *>(&out);
  uint32_t length = 5;
  EXPECT_EQ(UnzipBufferToBuffer(nullptr, 20, &out, &length), 3008);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(ZipBufferToBuffer(6, nullptr, 20, &out, &length), 3008);
  EXPECT_EQ(out, nullptr);
  // Nothing to compress needs no buffer.
  ASSERT_EQ(ZipBufferToBuffer(6, nullptr, 0, &out, &length), 0);
  EXPECT_EQ(TakeBuffer(0, out, length, false).out, Container({}));
}

TEST(ZipArguments, OtherModesDoNothing) {
  const Bytes c = Container(Text(10));
  // Status 0 does not promise output: pointer and length are reset here too, which looks to the
  // caller just like data that is no container.
  for (int mode : {0, 3, -1, 7}) {
    unsigned char *out = reinterpret_cast<unsigned char *>(&out);
    uint32_t length = 5;
    EXPECT_EQ(
        RunBlobCompression(mode, 6, 0, 0, c.data(), static_cast<uint32_t>(c.size()), &out, &length),
        0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
  }
}

TEST(ZipDescriptors, UnusableDescriptorsGive3009) {
  const Bytes data = Text(100);
  const Bytes c = Container(data);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  unsigned char *out = nullptr;
  uint32_t length = 0;
  // The read end of the pipe is open but cannot be seeked. It is empty and its write end stays
  // open, so a blocking read would hang; the error has to come first.
  for (int bad : {-1, 1000, pipeFds[0]}) {
    EXPECT_EQ(UnzipFileToBuffer(bad, &out, &length), 3009) << bad;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipFileToBuffer(6, bad, &out, &length), 3009) << bad;
    EXPECT_EQ(out, nullptr);
  }
  // Compression seeks its output to the start; a pipe cannot.
  EXPECT_EQ(ZipBufferToFile(6, data.data(), 100, pipeFds[1]), 3009);
  // Read-only output: the header write fails.
  int readOnly = open("/dev/null", O_RDONLY);
  // 0 would be taken for "no descriptor", hence greater than 0 and not just non-negative.
  ASSERT_GT(readOnly, 0);
  EXPECT_EQ(ZipBufferToFile(6, data.data(), 100, readOnly), 3009);
  EXPECT_EQ(UnzipBufferToFile(c.data(), static_cast<uint32_t>(c.size()), readOnly), 3009);
  close(readOnly);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// More than the length field can carry is refused, without reading the 4 GiB (the file is sparse).
TEST(ZipDescriptors, InputBeyondThirtyTwoBitsIsRefused) {
  MemFile src;
  // 2^32 + 1 bytes, while the length field ends at 2^32 - 1. The destination must stay empty, so
  // the size has to be checked before the header is written.
  ASSERT_EQ(ftruncate(src.fd(), (1LL << 32) + 1), 0);
  MemFile dst;
  EXPECT_EQ(ZipFileToFile(6, src.fd(), dst.fd()), 3006);
  EXPECT_TRUE(dst.Content().empty());
}

TEST(ZipEngine, PassesRefuseLengthsBeyondThirtyTwoBits) {
  BlobCompressionState st{};
  unsigned char byte = 0;
  // A single byte stands behind the pointers whatever the lengths claim, so the passes must refuse
  // before touching data. Cut down to zlib's 32-bit counters, 2^32 would become 0.
  uint64_t room = (1ULL << 32);
  EXPECT_EQ(DeflateBuffer(&st, &byte, &room, &byte, 1, 6), Z_BUF_ERROR);
  room = 1;
  EXPECT_EQ(InflateBuffer(&st, &byte, &room, &byte, 1ULL << 32), Z_BUF_ERROR);
  room = 1ULL << 32;
  EXPECT_EQ(InflateBuffer(&st, &byte, &room, &byte, 1), Z_BUF_ERROR);
  EXPECT_EQ(room, 1ULL << 32);
}

TEST(ZipEngine, InflatePassReportsZlibStatus) {
  const Bytes data = Text(500);
  Bytes c = Container(data);
  BlobCompressionState st{};
  Bytes out(data.size());
  uint64_t room = out.size();
  // The input runs to the end of the container, trailer included, and the pass checks the CRC
  // itself, as the changed last byte below shows. The same st serves three passes, so a pass must
  // not depend on what an earlier one left in it.
  ASSERT_EQ(InflateBuffer(&st, out.data(), &room, c.data() + 8, c.size() - 8), Z_OK);
  EXPECT_EQ(room, data.size());
  EXPECT_EQ(out, data);
  room = out.size() - 1;
  EXPECT_EQ(InflateBuffer(&st, out.data(), &room, c.data() + 8, c.size() - 8), Z_BUF_ERROR);
  c.back() ^= 1;
  room = out.size();
  EXPECT_EQ(InflateBuffer(&st, out.data(), &room, c.data() + 8, c.size() - 8), Z_DATA_ERROR);
}

// Whichever allocation fails (the library's or zlib's), the result is 3007 and whatever was
// handed back is releasable; the sanitizer checks that nothing leaks.
TEST(ZipMemory, EveryAllocationFailureGives3007) {
  const Bytes data = Text(150000);
  const Bytes c = Container(data);
  for (End from : kEnds) {
    for (End to : kEnds) {
      int zipPoints = zq::test::ForEachAllocationFailure([&] {
        Outcome z = Zip(6, data, from, to);
        // The same lambda serves runs with and without an injected failure, so the expected status
        // depends on InjectedFailure.
        EXPECT_EQ(z.status, zq::test::InjectedFailure() ? 3007 : 0);
      });
      int unzipPoints = zq::test::ForEachAllocationFailure([&] {
        Outcome u = Unzip(c, from, to);
        EXPECT_EQ(u.status, zq::test::InjectedFailure() ? 3007 : 0);
        if (!zq::test::InjectedFailure()) {
          EXPECT_EQ(u.out, data);
        }
      });
      // Guards against a loop that met no allocation at all and so tested nothing.
      EXPECT_GT(zipPoints, 0);
      EXPECT_GT(unzipPoints, 0);
    }
  }
}

}  // namespace
