// The host's memory of entries and definitions, kept as the bytes of their records' codecs so
// that what it hands back is a fresh heap copy, as a host would build it.
#ifndef ZQ_TESTHOST_STORES_H
#define ZQ_TESTHOST_STORES_H

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/zqapi.h"

namespace zq::testhost {

using Codec = bool_t (*)(XDR *, void *);

// The record's bytes under its codec; nothing when the codec refuses it.
std::optional<std::vector<uint8_t>> Encode(Codec codec, const void *record);
// Decodes into a zeroed record (heap members allocated with malloc); false when the bytes do
// not decode (what was decoded is released).
bool Decode(Codec codec, const std::vector<uint8_t> &bytes, void *record);
// Releases what a decoded record holds (the record itself stays).
void ReleaseDecoded(Codec codec, void *record);

// Entries by schema and id, with the values of each as a field-value list.
class EntryStore {
 public:
  void SetCodec(Codec fieldValueList) { codec_ = fieldValueList; }

  // A new entry of the schema; its id (15 characters), or nothing when the values do not encode.
  std::optional<std::string> Create(const std::string &schema, const ZQFieldValueList &values);
  // Replaces the values of the fields given and adds the others; false for an unknown entry.
  bool Set(const std::string &schema, const std::string &id, const ZQFieldValueList &values);
  // The entry's values (all, or those of the fields asked for, in the stored order) as a heap
  // list; false for an unknown entry.
  bool Get(const std::string &schema, const std::string &id, const std::vector<uint32_t> &fields,
           ZQFieldValueList *values) const;
  bool Delete(const std::string &schema, const std::string &id);
  std::vector<std::string> Ids(const std::string &schema) const;
  void Clear();

 private:
  Codec codec_ = nullptr;
  mutable std::mutex lock_;
  uint32_t next_ = 1;
  std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> entries_;
};

// Definitions by family ("schema", "filter", ...) and name, each as the record that created or
// last changed it.
class DefinitionStore {
 public:
  // False when the definition exists or the record does not encode.
  bool Create(const std::string &family, const std::string &name, Codec codec,
              const void *record);
  bool Replace(const std::string &family, const std::string &name, Codec codec,
               const void *record);
  // Decodes the stored record into a zeroed record of the codec's type; false when unknown.
  bool Read(const std::string &family, const std::string &name, Codec codec, void *record) const;
  bool Rename(const std::string &family, const std::string &from, const std::string &to);
  bool Delete(const std::string &family, const std::string &name);
  std::vector<std::string> Names(const std::string &family) const;
  void Clear();

 private:
  struct Stored {
    Codec codec;
    std::vector<uint8_t> bytes;
  };
  mutable std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Stored> definitions_;
};

}  // namespace zq::testhost

#endif
