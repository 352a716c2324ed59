// One loop over every generated codec: encode a filled sample, decode it, encode again and compare
// the bytes; release both in free mode (ASan checks nothing leaks); named twins code the same
// bytes; Dup copies code the same bytes (unless lossy) and survive every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"
#include "support/alloc_fault.h"

namespace {

using zq::gen::CodecInfo;
using zq::gen::Filler;

constexpr unsigned kSeeds = 6;

std::vector<const CodecInfo *> AllCodecs() {
  std::vector<const CodecInfo *> all;
  for (const CodecInfo &c : zq::gen::ModelCodecs()) all.push_back(&c);
  for (const CodecInfo &c : zq::gen::RecordsCodecs()) all.push_back(&c);
  return all;
}

const CodecInfo *Find(const char *name) {
  for (const CodecInfo *c : AllCodecs())
    if (std::string(c->name) == name) return c;
  return nullptr;
}

struct Object {
  explicit Object(const CodecInfo &c) : info(c), p(calloc(1, c.size + 1)) {}
  ~Object() {
    XDR x;
    zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
    info.codec(&x, p);
    free(p);
  }
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;
  const CodecInfo &info;
  void *p;
};

bool Encode(const CodecInfo &c, void *p, std::vector<char> *out) {
  out->assign(1 << 20, 0);
  XDR x;
  zq_xdrmem_create(&x, out->data(), static_cast<u_int>(out->size()), XDR_ENCODE, nullptr);
  bool ok = c.codec(&x, p);
  out->resize(xdr_getpos(&x));
  return ok;
}

bool Decode(const CodecInfo &c, std::vector<char> &in, void *p) {
  XDR x;
  zq_xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE, nullptr);
  return c.codec(&x, p) && xdr_getpos(&x) == in.size();
}

TEST(GeneratedCodecs, RoundTripEveryVersion) {
  auto all = AllCodecs();
  ASSERT_FALSE(all.empty());
  for (const CodecInfo *c : all) {
    for (unsigned seed = 0; seed < kSeeds; ++seed) {
      SCOPED_TRACE(std::string(c->name) + " seed " + std::to_string(seed));
      Object a(*c);
      Filler f(seed);
      c->fill(a.p, f);
      std::vector<char> first, second;
      ASSERT_TRUE(Encode(*c, a.p, &first));
      ASSERT_EQ(first.size() % 4, 0u);
      Object b(*c);
      ASSERT_TRUE(Decode(*c, first, b.p));
      ASSERT_TRUE(Encode(*c, b.p, &second));
      ASSERT_EQ(first, second);
      {
        // Free mode nulls what it released and zeroes the counts: a second release finds
        // nothing, and what is left encodes.
        Object r(*c);
        ASSERT_TRUE(Decode(*c, first, r.p));
        for (int k = 0; k < 2; ++k) {
          XDR x;
          zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
          c->codec(&x, r.p);
        }
        std::vector<char> released;
        EXPECT_TRUE(Encode(*c, r.p, &released));
      }
      // A stream cut short fails and leaves a releasable object.
      if (!first.empty()) {
        std::vector<char> cut(first.begin(), first.end() - 4);
        Object t(*c);
        EXPECT_FALSE(Decode(*c, cut, t.p));
      }
      if (c->twinOf) {
        const CodecInfo *twin = Find(c->twinOf);
        ASSERT_NE(twin, nullptr) << c->twinOf;
        std::vector<char> bytes;
        ASSERT_TRUE(Encode(*twin, a.p, &bytes));
        EXPECT_EQ(bytes, first) << "twin " << c->twinOf;
      }
      if (c->dup && !c->dupLossy) {
        Object copy(*c);
        ASSERT_EQ(c->dup(copy.p, b.p), 0);
        std::vector<char> third;
        ASSERT_TRUE(Encode(*c, copy.p, &third));
        EXPECT_EQ(third, first);
      }
      if (c->free) {
        void *heap = calloc(1, c->size);
        ASSERT_TRUE(Decode(*c, first, heap));
        c->free(heap, 1);
        Object kept(*c);
        ASSERT_TRUE(Decode(*c, first, kept.p));
        c->free(kept.p, 0);
        c->free(kept.p, 0);  // a second release does nothing
      }
    }
  }
}

TEST(GeneratedCodecs, CopiesSurviveEveryAllocationFailure) {
  for (const CodecInfo *c : AllCodecs()) {
    if (!c->dup) continue;
    for (unsigned seed = 0; seed < kSeeds; ++seed) {
      SCOPED_TRACE(std::string(c->name) + " seed " + std::to_string(seed));
      Object src(*c);
      Filler f(seed);
      c->fill(src.p, f);
      std::vector<char> original;
      ASSERT_TRUE(Encode(*c, src.p, &original));
      zq::test::ForEachAllocationFailure([&] {
        Object copy(*c);
        int rc = c->dup(copy.p, src.p);
        if (zq::test::InjectedFailure()) {
          EXPECT_EQ(rc, 300);
        } else {
          EXPECT_EQ(rc, 0);
        }
        if (c->free) c->free(copy.p, 0);
        std::vector<char> now;
        ASSERT_TRUE(Encode(*c, src.p, &now));
        EXPECT_EQ(now, original);
      });
    }
  }
}

// The header every generated list has.
struct AnyList {
  uint32_t count;
  void *items;
};

// Lists long enough for a copy to fail after some items are whole, before the others are
// written: the destination ends empty and owns nothing (nothing releases it here, so the leak
// checker sees anything left), and an item never copied is never released.
TEST(GeneratedCodecs, ListCopiesFailingPartWayLeaveAnEmptyDestination) {
  struct Case {
    const char *list, *item;
  };
  const Case cases[] = {
      {"ZQFilterActionList", "ZQFilterAction"},    // union items holding texts and records
      {"ZQPropertyList", "ZQPropertyValue"},       // record items
      {"ZQNumericIdListList", "ZQNumericIdList"},  // list items, each with spare room
      {"ZQStatusList", "ZQStatusEntry"},           // items copied by a routine written by hand
  };
  constexpr uint32_t kItems = 9;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.list);
    const CodecInfo *list = Find(k.list);
    const CodecInfo *item = Find(k.item);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(list->dup, nullptr);
    ASSERT_NE(list->free, nullptr);
    ASSERT_EQ(list->size, sizeof(AnyList));
    Object src(*list);
    auto *source = static_cast<AnyList *>(src.p);
    source->count = kItems;
    source->items = calloc(kItems, item->size);
    for (uint32_t i = 0; i < kItems; ++i) {
      Filler f(i + 1);
      item->fill(static_cast<char *>(source->items) + i * item->size, f);
    }
    std::vector<char> original;
    ASSERT_TRUE(Encode(*list, src.p, &original));
    const int points = zq::test::ForEachAllocationFailure([&] {
      AnyList copy;
      std::memset(static_cast<void *>(&copy), 0xA5, sizeof copy);
      const int rc = list->dup(&copy, src.p);
      if (zq::test::InjectedFailure()) {
        EXPECT_EQ(rc, 300);
        EXPECT_EQ(copy.count, 0u);
        EXPECT_EQ(copy.items, nullptr);
      } else {
        ASSERT_EQ(rc, 0);
        std::vector<char> copied;
        EXPECT_TRUE(Encode(*list, &copy, &copied));
        EXPECT_EQ(copied, original);
        list->free(&copy, 0);
      }
      std::vector<char> now;
      ASSERT_TRUE(Encode(*list, src.p, &now));
      EXPECT_EQ(now, original);
    });
    // the item array, then at least one allocation in each of two items
    EXPECT_GE(points, 3);
  }
}

}  // namespace
