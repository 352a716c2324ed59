// The library's XDR primitives against libtirpc's xdr_string, xdr_bytes and xdr_array on the same
// data, each coding a batch of items into or out of one memory stream.
#include <rpc/rpc.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "rpcrt/zqxdr.h"

namespace {

// Strings and blobs go 100 to a pass. Integer arrays are larger and go kBatch / 10 to a pass: 10
// arrays of kIntCount values, 640 integers.
constexpr int kBatch = 100;
constexpr u_int kIntCount = 64;

// Holds the largest batch: a 257-byte blob takes 4 bytes of length, 257 of data and 3 of padding,
// 264 together, so 100 blobs fill 26400 of the 65536 bytes. Encoders and decoders share this one
// buffer, so a decode benchmark has to write its own batch first.
alignas(8) char wire[64 * 1024];

// Built on the first call and reused after that. The strings are not const because the codecs take
// a char **. Their lengths run from 19 to 24 characters, so some need XDR padding and some do not.
std::vector<std::string> &Texts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (int i = 0; i < kBatch; ++i) t.push_back("schema-field-name-" + std::to_string(i * 7919));
    return t;
  }();
  return texts;
}

std::vector<char> &Blob() {
  static std::vector<char> blob = [] {
    // 257 is one more than a multiple of four, so each blob also makes the codecs handle three
    // padding bytes.
    std::vector<char> b(257);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31);
    return b;
  }();
  return blob;
}

std::vector<int> &Ints() {
  static std::vector<int> ints = [] {
    std::vector<int> v(kIntCount);
    // The product wraps modulo 2^32 in u_int before the cast makes it signed: i = 1 gives
    // 2654435761, stored as -1640531535.
    for (u_int i = 0; i < kIntCount; ++i) v[i] = static_cast<int>(i * 2654435761u);
    return v;
  }();
  return ints;
}

// An item codec of the library's own, as generated codecs are: libtirpc's integer inside.
bool_t IntItem(XDR *x, void *p) {
  return xdr_int(x, static_cast<int *>(p));
}
// Takes int * rather than void *, the form handed uncast to zq::xdr::array; the xdr_array call
// casts it to xdrproc_t.
bool_t xdr_Item(XDR *x, int *p) {
  return xdr_int(x, p);
}

// The codings compared: each codes one item of the batch in the stream's direction.
enum class Impl { Library, LibraryTyped, Direct };

// Only Direct is told apart here: LibraryTyped would take the library branch, since strings have
// no typed form. 1024 is the longest text accepted, well above the 24 characters used.
template <Impl impl>
bool_t CodeString(XDR *x, char **text) {
  if constexpr (impl == Impl::Direct) return xdr_string(x, text, 1024);
  return zq_xdr_string(x, text, 1024);
}

template <Impl impl>
bool_t CodeBytes(XDR *x, char **bytes, u_int *length) {
  if constexpr (impl == Impl::Direct) return xdr_bytes(x, bytes, length, 1024);
  return zq_xdr_bytes(x, bytes, length, 1024);
}

template <Impl impl>
bool_t CodeInts(XDR *x, int **items, u_int *count) {
  // Arrays are the one kind with three forms. The limit of 1024 counts elements, not bytes, and
  // the arrays hold 64.
  if constexpr (impl == Impl::Direct) {
    return xdr_array(x, reinterpret_cast<char **>(items), count, 1024, sizeof(int),
                     reinterpret_cast<xdrproc_t>(xdr_Item));
  } else if constexpr (impl == Impl::LibraryTyped) {
    return zq::xdr::array(x, items, count, 1024, xdr_Item);
  } else {
    return zq_xdr_array(x, reinterpret_cast<char **>(items), count, 1024, sizeof(int), IntItem);
  }
}

// One kind of item: encodes the batch, or decodes it and frees what decoding allocated.
template <Impl impl>
struct Strings {
  static void Encode(XDR *x) {
    for (auto &t : Texts()) {
      char *p = t.data();
      CodeString<impl>(x, &p);
    }
  }
  static void Decode(XDR *x) {
    for (int i = 0; i < kBatch; ++i) {
      // A null pointer asks the decoder to allocate the text. It is reset for each item and freed
      // below, so allocation and release are part of the decode time.
      char *p = nullptr;
      CodeString<impl>(x, &p);
      free(p);
    }
  }
};

template <Impl impl>
struct Blobs {
  static void Encode(XDR *x) {
    for (int i = 0; i < kBatch; ++i) {
      char *p = Blob().data();
      u_int n = static_cast<u_int>(Blob().size());
      CodeBytes<impl>(x, &p, &n);
    }
  }
  static void Decode(XDR *x) {
    for (int i = 0; i < kBatch; ++i) {
      char *p = nullptr;
      u_int n = 0;
      CodeBytes<impl>(x, &p, &n);
      free(p);
    }
  }
};

template <Impl impl>
struct IntArrays {
  static void Encode(XDR *x) {
    for (int i = 0; i < kBatch / 10; ++i) {
      int *p = Ints().data();
      u_int n = kIntCount;
      CodeInts<impl>(x, &p, &n);
    }
  }
  static void Decode(XDR *x) {
    // Has to read as many arrays as Encode writes, because the stream ends right after the last
    // one.
    for (int i = 0; i < kBatch / 10; ++i) {
      int *p = nullptr;
      u_int n = 0;
      CodeInts<impl>(x, &p, &n);
      free(p);
    }
  }
};

// Streams carry a null context: the library's primitives read it when memory runs out, and a bare
// xdrmem_create leaves that member unset.
template <class Kind>
void Encode(benchmark::State &state) {
  for (auto _ : state) {
    XDR x;
    // A new stream for each iteration starts again at the front of wire. Carrying one on would
    // overrun the buffer in the third pass over blobs, at 79200 bytes.
    zq_xdrmem_create(&x, wire, sizeof wire, XDR_ENCODE, nullptr);
    Kind::Encode(&x);
    benchmark::DoNotOptimize(wire[0]);
  }
}

template <class Kind, class Writer>
void Decode(benchmark::State &state) {
  XDR w;
  zq_xdrmem_create(&w, wire, sizeof wire, XDR_ENCODE, nullptr);
  // The batch is written once, outside the timed loop. Writer is the libtirpc form in each
  // registration, so the compared decoders read identical bytes.
  Writer::Encode(&w);
  // The decoding stream is limited to the bytes really written, 2600 for the integer arrays,
  // rather than to the whole of wire.
  const u_int size = xdr_getpos(&w);
  for (auto _ : state) {
    XDR x;
    zq_xdrmem_create(&x, wire, size, XDR_DECODE, nullptr);
    Kind::Decode(&x);
  }
}

// Keeps each run's time per iteration so that main can print library / direct ratios.

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("StringEncode/library", Encode<Strings<Impl::Library>>);
  benchmark::RegisterBenchmark("StringEncode/libtirpc", Encode<Strings<Impl::Direct>>);
  benchmark::RegisterBenchmark("StringDecode/library",
                               Decode<Strings<Impl::Library>, Strings<Impl::Direct>>);
  benchmark::RegisterBenchmark("StringDecode/libtirpc",
                               Decode<Strings<Impl::Direct>, Strings<Impl::Direct>>);
  benchmark::RegisterBenchmark("BytesEncode/library", Encode<Blobs<Impl::Library>>);
  benchmark::RegisterBenchmark("BytesEncode/libtirpc", Encode<Blobs<Impl::Direct>>);
  benchmark::RegisterBenchmark("BytesDecode/library",
                               Decode<Blobs<Impl::Library>, Blobs<Impl::Direct>>);
  benchmark::RegisterBenchmark("BytesDecode/libtirpc",
                               Decode<Blobs<Impl::Direct>, Blobs<Impl::Direct>>);
  benchmark::RegisterBenchmark("ArrayEncode/library", Encode<IntArrays<Impl::Library>>);
  benchmark::RegisterBenchmark("ArrayEncode/typed", Encode<IntArrays<Impl::LibraryTyped>>);
  benchmark::RegisterBenchmark("ArrayEncode/libtirpc", Encode<IntArrays<Impl::Direct>>);
  benchmark::RegisterBenchmark("ArrayDecode/library",
                               Decode<IntArrays<Impl::Library>, IntArrays<Impl::Direct>>);
  benchmark::RegisterBenchmark("ArrayDecode/typed",
                               Decode<IntArrays<Impl::LibraryTyped>, IntArrays<Impl::Direct>>);
  benchmark::RegisterBenchmark("ArrayDecode/libtirpc",
                               Decode<IntArrays<Impl::Direct>, IntArrays<Impl::Direct>>);
  zq::bench::RatioPairs pairs;
  for (const char *name : {"StringEncode", "StringDecode", "BytesEncode", "BytesDecode",
                           "ArrayEncode", "ArrayDecode"}) {
    // Typed pairs are listed for strings and bytes too, though no such benchmark is registered.
    // PrintRatio prints nothing for a name without a time, so at most eight of the twelve pairs
    // show.
    for (const char *form : {"library", "typed"}) {
      pairs.push_back({std::string(name) + "/" + form, std::string(name) + "/libtirpc"});
    }
  }
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
