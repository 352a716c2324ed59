// The guard hooks of the guarded-byte records, watched through the linker (--wrap): each runs once
// per coding, the first right before the bytes and the second right after them, also when there
// are no bytes and in free mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "records/records.h"

namespace {

struct Call {
  char hook;  // 'n' before the bytes, 'f' after them
  enum xdr_op op;
  u_int position;
  bool operator==(const Call &) const = default;
};
std::vector<Call> calls;

}  // namespace

extern "C" {
bool_t __real_ZQGuardOpaqueOnHook(XDR *xdrs, void *slot);
bool_t __real_ZQGuardOpaqueOffHook(XDR *xdrs, void *slot);

bool_t __wrap_ZQGuardOpaqueOnHook(XDR *xdrs, void *slot) {
  calls.push_back({'n', xdrs->x_op, xdrs->x_op == XDR_FREE ? 0 : xdr_getpos(xdrs)});
  EXPECT_EQ(slot, nullptr);
  return __real_ZQGuardOpaqueOnHook(xdrs, slot);
}
bool_t __wrap_ZQGuardOpaqueOffHook(XDR *xdrs, void *slot) {
  calls.push_back({'f', xdrs->x_op, xdrs->x_op == XDR_FREE ? 0 : xdr_getpos(xdrs)});
  EXPECT_EQ(slot, nullptr);
  return __real_ZQGuardOpaqueOffHook(xdrs, slot);
}
}

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::Zeroed;

// The record's bytes sit at before (the control record, and the number in front of them in the
// arguments); a text of n bytes takes 4 + n rounded up to 4.
template <class T>
void ExpectHooks(bool_t (*codec)(XDR *, T *), u_int before, const char *text) {
  const u_int n = static_cast<u_int>(strlen(text));
  const u_int after = before + 4 + ((n + 3) & ~3u);
  T r = Zeroed<T>();
  r.data = {n, const_cast<char *>(n ? text : nullptr)};
  calls.clear();
  Bytes wire;
  ASSERT_TRUE(Encode(codec, &r, &wire));
  EXPECT_EQ(calls, (std::vector<Call>{{'n', XDR_ENCODE, before}, {'f', XDR_ENCODE, after}}));

  calls.clear();
  T back = Zeroed<T>();
  ASSERT_TRUE(Decode(codec, wire, &back));
  EXPECT_EQ(calls, (std::vector<Call>{{'n', XDR_DECODE, before}, {'f', XDR_DECODE, after}}));
  EXPECT_EQ(back.data.length, n);

  calls.clear();
  Release(codec, &back);
  EXPECT_EQ(calls, (std::vector<Call>{{'n', XDR_FREE, 0}, {'f', XDR_FREE, 0}}));
  EXPECT_EQ(back.data.bytes, nullptr);
}

TEST(GuardedBytesRecords, EachHookOnceAroundTheBytesInEveryMode) {
  for (const char *text : {"", "abc", "abcdefgh"}) {
    SCOPED_TRACE(text);
    ExpectHooks(xdr_ZQGuardedBytesArgs_G3, 140 + 4, text);
    ExpectHooks(xdr_ZQGuardedBytesArgs_G4, 184 + 4, text);
    ExpectHooks(xdr_ZQGuardedBytesArgs_G5, 100 + 4, text);
    ExpectHooks(xdr_ZQGuardedBytesReturn_G3, 140, text);
    ExpectHooks(xdr_ZQGuardedBytesReturn_G4, 184, text);
    ExpectHooks(xdr_ZQGuardedBytesReturn_G5, 100, text);
  }
}

}  // namespace
