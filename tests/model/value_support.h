// Sample values of every payload kind and a deep comparison, for the value model's tests.
#ifndef ZQ_TESTS_MODEL_VALUE_SUPPORT_H
#define ZQ_TESTS_MODEL_VALUE_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/zqapi.h"

namespace zq::test {

// Builds values whose payloads come from the malloc family, so that the model's own release
// routines can free them, and compares two values by content. The builders hand ownership to the
// caller, and copying a ZQValue struct copies only its pointer, so each payload must be released
// through one value. SameValue picks the comparison by kind and passes attachments and currency on
// to the helpers above it, which look at contents, while it checks itself that the payload blocks
// are separate.
inline char *Text(const char *s) {
  return strdup(s);
}

// A null s gives a null text, while an empty string gets a block of its own. SameText keeps the
// two apart.
inline ZQValue TextValue(unsigned kind, const char *s) {
  ZQValue v{};
  v.kind = kind;
  v.u.text = s != nullptr ? Text(s) : nullptr;
  return v;
}

// The kind is not checked against the payload, so a test can also build a mismatched value, such
// as kind 4 holding an integer.
inline ZQValue IntValue(unsigned kind, int n) {
  ZQValue v{};
  v.kind = kind;
  v.u.integer = n;
  return v;
}

// The record exists even for an empty vector. Only its bytes pointer stays null, left so by
// calloc, with a count of 0.
inline ZQValue ByteListValue(unsigned type, const std::vector<unsigned char> &bytes) {
  auto *list = static_cast<ZQByteList *>(calloc(1, sizeof(ZQByteList)));
  list->type = type;
  list->bytes.count = static_cast<unsigned>(bytes.size());
  if (!bytes.empty()) {
    list->bytes.bytes = static_cast<unsigned char *>(malloc(bytes.size()));
    std::memcpy(list->bytes.bytes, bytes.data(), bytes.size());
  }
  ZQValue v{};
  v.kind = 9;
  v.u.byteList = list;
  return v;
}

// The data may contain zero bytes, as its length comes from the string and no terminator is
// stored. Empty data still gives the buffer type, with size 0 and a null pointer.
inline ZQAttachment *BufferAttachment(const char *name, const std::string &data) {
  auto *a = static_cast<ZQAttachment *>(calloc(1, sizeof(ZQAttachment)));
  a->name = name != nullptr ? Text(name) : nullptr;
  a->firstSize = static_cast<unsigned>(data.size());
  // A fixed second size that differs from the first in the tests makes swapped fields visible:
  // data xyz gives 3 and 7.
  a->secondSize = 7;
  a->location.locationType = ZQ_LOC_BUFFER;
  a->location.u.buffer.size = static_cast<unsigned>(data.size());
  if (!data.empty()) {
    a->location.u.buffer.data = static_cast<char *>(malloc(data.size()));
    std::memcpy(a->location.u.buffer.data, data.data(), data.size());
  }
  return a;
}

// The name must not be null, since strdup reads it. A null file is allowed and gives the file-name
// type without a name.
inline ZQAttachment *FileAttachment(const char *name, const char *file) {
  auto *a = static_cast<ZQAttachment *>(calloc(1, sizeof(ZQAttachment)));
  a->name = Text(name);
  a->firstSize = 1;
  a->secondSize = 2;
  a->location.locationType = ZQ_LOC_FILENAME;
  a->location.u.fileName = file != nullptr ? Text(file) : nullptr;
  return a;
}

// Takes the pointer as it is, without copying. Several values may point to one attachment, but
// only one of them may be released under kind 11.
inline ZQValue AttachmentValue(ZQAttachment *a, unsigned kind = 11) {
  ZQValue v{};
  v.kind = kind;
  v.u.attachment = a;
  return v;
}

// The count of details must not be negative: it is stored as unsigned, and no array is allocated
// for it.
inline ZQValue CurrencyValue(const char *amount, int details) {
  auto *c = static_cast<ZQCurrencyValue *>(calloc(1, sizeof(ZQCurrencyValue)));
  c->amount = amount != nullptr ? Text(amount) : nullptr;
  // Four bytes take in the terminator, and the comparison below also covers all four.
  std::memcpy(c->code, "EUR", 4);
  c->timestamp = 1700000000;
  c->details.count = static_cast<unsigned>(details);
  if (details > 0) {
    c->details.items = static_cast<ZQCurrencyDetail *>(calloc(details, sizeof(ZQCurrencyDetail)));
    for (int i = 0; i < details; ++i) {
      // Formatted without std::string: its operator+ draws a false -Wrestrict from gcc 12 at -O3.
      char amount[16];
      std::snprintf(amount, sizeof amount, "1%d", i);
      // Here amount is the local buffer, which hides the parameter. Three details get the amounts
      // 10, 11 and 12 with the codes JPY, USD and JPY.
      c->details.items[i].amount = Text(amount);
      std::memcpy(c->details.items[i].code, i % 2 ? "USD" : "JPY", 4);
    }
  }
  ZQValue v{};
  v.kind = 12;
  v.u.currency = c;
  return v;
}

// Points are copied as raw bytes. An empty list keeps its record, with count 0 and null items.
inline ZQValue CoordinateValue(const std::vector<ZQCoordinate> &points) {
  auto *list = static_cast<ZQCoordinateList *>(calloc(1, sizeof(ZQCoordinateList)));
  list->count = static_cast<unsigned>(points.size());
  if (!points.empty()) {
    list->items = static_cast<ZQCoordinate *>(malloc(points.size() * sizeof(ZQCoordinate)));
    std::memcpy(list->items, points.data(), points.size() * sizeof(ZQCoordinate));
  }
  ZQValue v{};
  v.kind = 41;
  v.u.coordinates = list;
  return v;
}

// One value of every kind that owns a payload, and a few that do not.
inline std::vector<ZQValue> SampleValues() {
  std::vector<ZQValue> v;
  v.push_back(IntValue(0, 0));
  v.push_back(IntValue(2, -5));
  v.push_back(IntValue(6, 42));
  ZQValue real{};
  real.kind = 3;
  real.u.real = 2.5;
  v.push_back(real);
  v.push_back(TextValue(4, "abc"));
  v.push_back(TextValue(43, ""));
  v.push_back(TextValue(5, nullptr));
  v.push_back(ByteListValue(3, {1, 2, 3}));
  v.push_back(ByteListValue(0, {}));
  // The explicit length 4 keeps the leading zero byte. Without it the string would end there and
  // be empty.
  v.push_back(AttachmentValue(BufferAttachment("a.bin", std::string("\0xyz", 4))));
  v.push_back(AttachmentValue(FileAttachment("b.txt", "/tmp/b.txt")));
  v.push_back(CurrencyValue("12.50", 2));
  // Only the record is allocated here, so a copy has neither an amount nor details to duplicate.
  v.push_back(CurrencyValue(nullptr, 0));
  v.push_back(CoordinateValue({{1, 2}, {-3, 4}}));
  return v;
}

inline bool SameText(const char *a, const char *b) {
  // Two nulls are equal, but a null and an empty text are not.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

inline bool SameLocation(const ZQAttachLocation &a, const ZQAttachLocation &b) {
  if (a.locationType != b.locationType) return false;
  if (a.locationType == ZQ_LOC_FILENAME) return SameText(a.u.fileName, b.u.fileName);
  if (a.locationType == ZQ_LOC_BUFFER) {
    // The size test comes first so that memcmp never gets the null data pointer of an empty
    // buffer.
    return a.u.buffer.size == b.u.buffer.size &&
           (a.u.buffer.size == 0 ||
            std::memcmp(a.u.buffer.data, b.u.buffer.data, a.u.buffer.size) == 0);
  }
  return true;
}

inline bool SameCurrency(const ZQCurrencyValue &a, const ZQCurrencyValue &b) {
  if (!SameText(a.amount, b.amount) || std::memcmp(a.code, b.code, 4) != 0 ||
      a.timestamp != b.timestamp || a.details.count != b.details.count) {
    return false;
  }
  // The counts were found equal above, so the index is valid in both arrays.
  for (unsigned i = 0; i < a.details.count; ++i) {
    if (!SameText(a.details.items[i].amount, b.details.items[i].amount) ||
        std::memcmp(a.details.items[i].code, b.details.items[i].code, 4) != 0) {
      return false;
    }
  }
  return true;
}

// Same contents; deep says whether owned payloads must be separate blocks.
inline bool SameValue(const ZQValue &a, const ZQValue &b, bool deep = true) {
  // Must come first, because the kind of a decides which union arm is read in both values.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case 4:
    case 5:
    case 10:
    case 42:
    case 43:
      // A null text has no block to separate, so two nulls pass even a deep comparison.
      return SameText(a.u.text, b.u.text) && (!deep || a.u.text == nullptr || a.u.text != b.u.text);
    case 3:
      return a.u.real == b.u.real;
    case 9:
      // The record pointers are followed unchecked here and in the cases for 11, 12 and 41, so
      // they must not be null in either value.
      return a.u.byteList->type == b.u.byteList->type &&
             a.u.byteList->bytes.count == b.u.byteList->bytes.count &&
             (a.u.byteList->bytes.count == 0 ||
              std::memcmp(a.u.byteList->bytes.bytes, b.u.byteList->bytes.bytes,
                          a.u.byteList->bytes.count) == 0) &&
             (!deep || a.u.byteList != b.u.byteList);
    case 11:
      return SameText(a.u.attachment->name, b.u.attachment->name) &&
             a.u.attachment->firstSize == b.u.attachment->firstSize &&
             a.u.attachment->secondSize == b.u.attachment->secondSize &&
             SameLocation(a.u.attachment->location, b.u.attachment->location) &&
             (!deep || a.u.attachment != b.u.attachment);
    case 12:
      // Deep compares only the record pointers. A shared amount or detail array would not be
      // noticed here.
      return SameCurrency(*a.u.currency, *b.u.currency) && (!deep || a.u.currency != b.u.currency);
    case 41:
      return a.u.coordinates->count == b.u.coordinates->count &&
             (a.u.coordinates->count == 0 ||
              std::memcmp(a.u.coordinates->items, b.u.coordinates->items,
                          a.u.coordinates->count * sizeof(ZQCoordinate)) == 0) &&
             (!deep || a.u.coordinates != b.u.coordinates);
    default:
      // Kinds that hold a plain number end here. So do 49 and 50, whose attachments are not
      // compared by content.
      return a.u.integer == b.u.integer;
  }
}

// A copy that ran out of memory: 300 and an empty, releasable list.
template <class List>
void ExpectFailedCopy(int result, const List &copy) {
  EXPECT_EQ(result, 300);
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);
}

}  // namespace zq::test

#endif
