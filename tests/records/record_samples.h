// What the record tests fill records with and the same on the wire, worked out by hand; a row of
// the version tables; the checks every table gets (each version's bytes, no version missing or
// extra, every cut of the input failing cleanly).
#ifndef ZQ_TESTS_RECORDS_RECORD_SAMPLES_H
#define ZQ_TESTS_RECORDS_RECORD_SAMPLES_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "model/xdrregistry.h"
#include "records/record_bytes.h"
#include "records/records.h"

namespace zq::test::samples {

using mem::Bytes;
using mem::Word;
using wire::Cat;
using wire::Text;

inline char *S(const char *text) { return const_cast<char *>(text); }

inline ZQEntryId idPart = "000000000000001";  // 15 characters and the NUL fill the 16 bytes
inline ZQEntryIdList id = {1, &idPart};
inline uint32_t fieldIdItems[] = {1, 7};
inline ZQNumericIdList fieldIds = {2, fieldIdItems};
inline ZQFieldValue valueItem = {8, {2, {}}};  // field 8: integer 12 (set by Values())
inline ZQFieldValueList values = {1, &valueItem};
inline ZQFieldValueList *Values() {
  valueItem.value.u.integer = 12;
  return &values;
}

inline const Bytes kSchema = Text("form");
inline const Bytes kIdPart = {'0', '0', '0', '0', '0', '0', '0', '0',
                              '0', '0', '0', '0', '0', '0', '1', 0};
inline const Bytes kId = Cat({Word(1), kIdPart});
inline const Bytes kFieldIds = Cat({Word(2), Word(1), Word(7)});
inline const Bytes kValues = Cat({Word(1), Word(8), Word(2), Word(12)});

// One status entry {2, 302, "m"} in either form.
inline void SetStatus(ZQStatusListV1 &l) {
  static ZQStatusEntryV1 e = {2, 302, S("m")};
  l = {1, &e};
}
inline void SetStatus(ZQStatusList &l) {
  static ZQStatusEntry e = {2, 302, S("m"), nullptr};
  l = {1, &e};
}
// the entry SetStatus puts in, as each generation codes it (a null detail goes as "")
inline Bytes Status(int generation) {
  return generation <= 2 ? wire::OlderStatus() : wire::NewerStatus();
}

struct Row {
  const char *version;
  Bytes got;   // what the codec wrote for the filled record
  Bytes want;  // worked out by hand
};
#define ZQ_ROW(version, fill, ...) \
  { #version, zq::test::record::Coded(xdr_##version, fill), zq::test::wire::Cat({__VA_ARGS__}) }

inline const gen::CodecInfo *Find(const std::string &name) {
  for (const gen::CodecInfo &c : gen::RecordsCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

inline std::string Family(const std::string &version) {
  return version.substr(0, version.rfind('_'));
}

// Decodes wire into a fresh record with the registry's codec and releases it; the allocations the
// decode made go to allocations.
inline bool DecodeErased(const gen::CodecInfo &c, const Bytes &wire, long *allocations = nullptr) {
  std::vector<char> buf(wire.begin(), wire.end());
  std::vector<char> record(c.size, 0);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  zq_alloc_fail_nth(0);
  bool ok = c.codec(&x, record.data()) && xdr_getpos(&x) == buf.size();
  if (allocations) *allocations = zq_alloc_calls();
  XDR f;
  zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
  c.codec(&f, record.data());
  return ok;
}

// Each row's bytes; every version of the rows' families is a row, and the descriptions make no
// other.
inline void CheckVersions(const std::vector<Row> &rows) {
  std::set<std::string> families, listed;
  for (const Row &r : rows) {
    EXPECT_EQ(r.got, r.want) << r.version;
    families.insert(Family(r.version));
    listed.insert(r.version);
  }
  std::set<std::string> generated;
  for (const gen::CodecInfo &c : gen::RecordsCodecs()) {
    std::string name = c.name;
    if (name.find('_') != std::string::npos && families.count(Family(name))) generated.insert(name);
  }
  EXPECT_EQ(generated, listed);
}

// The whole of each row's bytes decodes; every shorter cut fails and releases cleanly.
inline void CheckTruncations(const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    const gen::CodecInfo *c = Find(r.version);
    ASSERT_NE(c, nullptr) << r.version;
    EXPECT_TRUE(DecodeErased(*c, r.want)) << r.version;
    for (size_t n = 0; n < r.want.size(); n += 4)
      EXPECT_FALSE(DecodeErased(*c, Bytes(r.want.begin(), r.want.begin() + n)))
          << r.version << " cut at " << n;
  }
}

// A count far above the bytes left fails before anything is allocated for it: the decode makes
// no more allocations than one that finds a zero count at that place (and then runs out).
struct CountCase {
  const char *version;
  Bytes head;  // the bytes in front of the count
};
inline void CheckHostileCounts(const std::vector<CountCase> &cases) {
  for (const CountCase &k : cases) {
    SCOPED_TRACE(k.version);
    const gen::CodecInfo *c = Find(k.version);
    ASSERT_NE(c, nullptr);
    long benign = 0, hostile = 0;
    DecodeErased(*c, Cat({k.head, Word(0)}), &benign);
    for (uint32_t count : {0x3FFFFFFFu, 0xFFFFFFFFu, 1000u}) {
      EXPECT_FALSE(DecodeErased(*c, Cat({k.head, Word(count), wire::Zeros(64)}), &hostile))
          << count;
      EXPECT_EQ(hostile, benign) << count;
    }
  }
}

}  // namespace zq::test::samples

#endif
