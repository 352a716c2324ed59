// DupFieldValueList + FreeFieldValueList against a hand-written deep copy and release of the same
// fields (texts, integers, one 64 KiB attachment); the release through rpc_xdr_free with the
// codec against FreeFieldValueList.
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/ratio.h"
#include "model/zqapi.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

// Times copying and releasing a list of field values, through the library calls and by hand.
// Fields builds the source on the heap with calloc and strdup, and each benchmark gives it back
// through FreeFieldValueList after its loop. HandCopy and HandFree handle just the kinds that
// Fields produces, so a kind added here needs a branch in both. Release prepares a new copy
// outside the measured time and times the release alone.
ZQFieldValueList Fields(unsigned count) {
  ZQFieldValueList list{count,
                        static_cast<ZQFieldValue *>(std::calloc(count, sizeof(ZQFieldValue)))};
  for (unsigned i = 0; i < count; ++i) {
    ZQFieldValue &f = list.items[i];
    f.fieldId = 536870912 + i;
    // Index 0 is tested before the parity, so it gets the attachment although it is even. With a
    // count of 10, indexes 1, 3, 5, 7 and 9 become texts and 2, 4, 6 and 8 integers.
    if (i == 0) {
      auto *a = static_cast<ZQAttachment *>(std::calloc(1, sizeof(ZQAttachment)));
      a->name = strdup("attachment.bin");
      a->location.locationType = ZQ_LOC_BUFFER;
      a->location.u.buffer.size = 64 * 1024;
      a->location.u.buffer.data = static_cast<char *>(std::calloc(1, 64 * 1024));
      f.value.kind = 11;
      f.value.u.attachment = a;
    } else if (i % 2) {
      f.value.kind = 4;
      f.value.u.text = strdup(("text of field " + std::to_string(i)).c_str());
    } else {
      f.value.kind = 2;
      f.value.u.integer = static_cast<int>(i);
    }
  }
  return list;
}

// The hand-written equivalent for exactly these kinds.
ZQFieldValueList HandCopy(const ZQFieldValueList &source) {
  ZQFieldValueList copy{
      source.count, static_cast<ZQFieldValue *>(std::malloc(source.count * sizeof(ZQFieldValue)))};
  for (unsigned i = 0; i < source.count; ++i) {
    // The assignment also copies the pointers, so texts and attachments still belong to the source
    // until the branches below replace them. Integers are complete at this point.
    copy.items[i] = source.items[i];
    ZQValue &v = copy.items[i].value;
    if (v.kind == 4) {
      v.u.text = strdup(v.u.text);
    } else if (v.kind == 11) {
      const ZQAttachment *from = source.items[i].value.u.attachment;
      auto *a = static_cast<ZQAttachment *>(std::malloc(sizeof(ZQAttachment)));
      *a = *from;
      a->name = strdup(from->name);
      // The size came over with the struct assignment. Only the buffer arm of the location is
      // copied, which is the one Fields sets.
      a->location.u.buffer.data = static_cast<char *>(std::malloc(from->location.u.buffer.size));
      std::memcpy(a->location.u.buffer.data, from->location.u.buffer.data,
                  from->location.u.buffer.size);
      v.u.attachment = a;
    }
  }
  return copy;
}

// Inner blocks go first, because their pointers are stored in the array that is freed last.
// Emptying the list afterwards makes a second call loop zero times and pass null to free.
void HandFree(ZQFieldValueList &list) {
  for (unsigned i = 0; i < list.count; ++i) {
    ZQValue &v = list.items[i].value;
    if (v.kind == 4) {
      std::free(v.u.text);
    } else if (v.kind == 11) {
      std::free(v.u.attachment->name);
      std::free(v.u.attachment->location.u.buffer.data);
      std::free(v.u.attachment);
    }
  }
  std::free(list.items);
  list = ZQFieldValueList{0, nullptr};
}

void BM_DupFieldValueList(benchmark::State &state) {
  ZQFieldValueList source = Fields(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    ZQFieldValueList copy;
    benchmark::DoNotOptimize(DupFieldValueList(&copy, &source));
    FreeFieldValueList(&copy, 0);
  }
  FreeFieldValueList(&source, 0);
}

void BM_HandDeepCopy(benchmark::State &state) {
  ZQFieldValueList source = Fields(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    ZQFieldValueList copy = HandCopy(source);
    benchmark::DoNotOptimize(copy.items);
    HandFree(copy);
  }
  FreeFieldValueList(&source, 0);
}

template <bool kThroughCodec>
void Release(benchmark::State &state) {
  ZQFieldValueList source = Fields(static_cast<unsigned>(state.range(0)));
  // The conversion is done once, ahead of the loop, so it does not count towards the measured
  // time.
  xdrproc_t codec = zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(&xdr_ZQFieldValueList));
  for (auto _ : state) {
    // Each iteration consumes its copy, so a new one is made while the clock is stopped.
    state.PauseTiming();
    ZQFieldValueList copy;
    DupFieldValueList(&copy, &source);
    state.ResumeTiming();
    if (kThroughCodec) {
      rpc_xdr_free(nullptr, codec, &copy);
    } else {
      FreeFieldValueList(&copy, 0);
    }
  }
  FreeFieldValueList(&source, 0);
}

void BM_FreeThroughCodec(benchmark::State &state) {
  Release<true>(state);
}
void BM_FreeFieldValueList(benchmark::State &state) {
  Release<false>(state);
}

BENCHMARK(BM_DupFieldValueList)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_HandDeepCopy)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FreeThroughCodec)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FreeFieldValueList)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

int main(int argc, char **argv) {
  zq::bench::RatioPairs pairs;
  // Google Benchmark appends the argument to the name, as in BM_HandDeepCopy/100. These strings
  // have to match the Arg values registered above, or PrintRatios drops the pair.
  for (const char *n : {"10", "100", "1000"}) {
    pairs.emplace_back(std::string("BM_DupFieldValueList/") + n,
                       std::string("BM_HandDeepCopy/") + n);
    pairs.emplace_back(std::string("BM_FreeThroughCodec/") + n,
                       std::string("BM_FreeFieldValueList/") + n);
  }
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
