/*
 * Keeps entries and definitions as XDR bytes in maps and hands out newly decoded records. Writers
 * encode a record and store the bytes under a pair of strings; readers find the bytes and decode
 * them, so a caller's later changes to its record do not reach the store. Each store guards its
 * map with one mutex. EntryStore uses a single codec that must be set before values are stored,
 * while DefinitionStore keeps a codec beside each definition.
 */
#include "testhost/stores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zq::testhost {

namespace {

constexpr size_t kLargestRecord = size_t{64} << 20;

}  // namespace

std::optional<std::vector<uint8_t>> Encode(Codec codec, const void *record) {
  // Grows the buffer until the record fits; a codec that still fails refuses the record.
  for (size_t size = 1024; size <= kLargestRecord; size *= 4) {
    std::vector<uint8_t> bytes(size);
    XDR xdrs;
    std::memset(&xdrs, 0, sizeof xdrs);
    xdrmem_create(&xdrs, reinterpret_cast<char *>(bytes.data()), static_cast<u_int>(size),
                  XDR_ENCODE);
    // FALSE can mean too little room or a bad record, so a refused record is tried at all nine
    // sizes, from 1024 bytes up to exactly 64 MiB. A record of 3000 bytes fails at 1024 and fits
    // at 4096.
    const bool ok = codec(&xdrs, const_cast<void *>(record)) != FALSE;
    const u_int used = xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (ok) {
      bytes.resize(used);
      return bytes;
    }
  }
  return std::nullopt;
}

bool Decode(Codec codec, const std::vector<uint8_t> &bytes, void *record) {
  std::vector<uint8_t> copy(bytes);
  XDR xdrs;
  std::memset(&xdrs, 0, sizeof xdrs);
  xdrmem_create(&xdrs, reinterpret_cast<char *>(copy.data()), static_cast<u_int>(copy.size()),
                XDR_DECODE);
  const bool ok = codec(&xdrs, record) != FALSE;
  xdr_destroy(&xdrs);
  // A failed decode can leave some members already allocated. They are released here, so callers
  // do not release the record again after false.
  if (!ok) ReleaseDecoded(codec, record);
  return ok;
}

void ReleaseDecoded(Codec codec, void *record) {
  XDR xdrs;
  std::memset(&xdrs, 0, sizeof xdrs);
  // XDR_FREE makes the codec free members instead of moving bytes, so the stream needs no buffer.
  xdrs.x_op = XDR_FREE;
  codec(&xdrs, record);
}

std::optional<std::string> EntryStore::Create(const std::string &schema,
                                              const ZQFieldValueList &values) {
  // Encoding comes before the number is taken, so refused values use up no id.
  auto bytes = Encode(codec_, &values);
  if (!bytes) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock_);
  char id[16];
  // Fifteen digits and the terminator fill the array; the first id is 000000000000001. The zero
  // padding makes the map's text order agree with numeric order.
  std::snprintf(id, sizeof id, "%015u", next_++);
  entries_[{schema, id}] = std::move(*bytes);
  return std::string(id);
}

bool EntryStore::Set(const std::string &schema, const std::string &id,
                     const ZQFieldValueList &values) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find({schema, id});
  if (it == entries_.end()) return false;
  ZQFieldValueList stored{};
  if (!Decode(codec_, it->second, &stored)) return false;
  // The merged list points into both lists; encoding reads it, nothing is owned twice.
  std::vector<ZQFieldValue> merged(stored.items, stored.items + stored.count);
  for (uint32_t i = 0; i < values.count; ++i) {
    bool replaced = false;
    for (ZQFieldValue &m : merged) {
      // The search also covers fields added earlier in this loop, so when a new field is given
      // twice the last value wins. Stored {1:a, 2:b} with given {2:c, 3:d} becomes {1:a, 2:c,
      // 3:d}.
      if (m.fieldId == values.items[i].fieldId) {
        m.value = values.items[i].value;
        replaced = true;
      }
    }
    if (!replaced) merged.push_back(values.items[i]);
  }
  ZQFieldValueList list{static_cast<uint32_t>(merged.size()), merged.data()};
  auto bytes = Encode(codec_, &list);
  // The stored list can go only after encoding, because merged still points into it.
  ReleaseDecoded(codec_, &stored);
  if (!bytes) return false;
  it->second = std::move(*bytes);
  return true;
}

bool EntryStore::Get(const std::string &schema, const std::string &id,
                     const std::vector<uint32_t> &fields, ZQFieldValueList *values) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find({schema, id});
  if (it == entries_.end()) return false;
  ZQFieldValueList all{};
  if (!Decode(codec_, it->second, &all)) return false;
  if (fields.empty()) {
    *values = all;
    return true;
  }
  // The values asked for move to a list of their own; the rest goes with the decoded list.
  auto *kept = static_cast<ZQFieldValue *>(std::calloc(all.count + 1, sizeof(ZQFieldValue)));
  if (kept == nullptr) std::abort();
  uint32_t n = 0;
  for (uint32_t i = 0; i < all.count; ++i) {
    bool wanted = false;
    for (uint32_t f : fields) wanted = wanted || f == all.items[i].fieldId;
    if (!wanted) continue;
    kept[n++] = all.items[i];
    // Zeroing the moved item leaves the codec no pointers to free in it, so ReleaseDecoded cannot
    // free what kept now holds.
    std::memset(static_cast<void *>(&all.items[i]), 0, sizeof all.items[i]);
  }
  ReleaseDecoded(codec_, &all);
  // No match still counts as success: the caller gets a count of 0 and a null pointer.
  if (n == 0) {
    std::free(kept);
    kept = nullptr;
  }
  *values = ZQFieldValueList{n, kept};
  return true;
}

bool EntryStore::Delete(const std::string &schema, const std::string &id) {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_.erase({schema, id}) != 0;
}

std::vector<std::string> EntryStore::Ids(const std::string &schema) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> ids;
  for (const auto &[key, bytes] : entries_) {
    if (key.first == schema) ids.push_back(key.second);
  }
  return ids;
}

void EntryStore::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
  // Numbering restarts, so ids from before the clear are handed out again.
  next_ = 1;
}

bool DefinitionStore::Create(const std::string &family, const std::string &name, Codec codec,
                             const void *record) {
  auto bytes = Encode(codec, record);
  if (!bytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return definitions_.emplace(std::make_pair(family, name), Stored{codec, std::move(*bytes)})
      .second;
}

bool DefinitionStore::Replace(const std::string &family, const std::string &name, Codec codec,
                              const void *record) {
  auto bytes = Encode(codec, record);
  if (!bytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = definitions_.find({family, name});
  if (it == definitions_.end()) return false;
  // The codec changes together with the bytes, so a later Read has to pass the new one.
  it->second = Stored{codec, std::move(*bytes)};
  return true;
}

bool DefinitionStore::Read(const std::string &family, const std::string &name, Codec codec,
                           void *record) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = definitions_.find({family, name});
  // The codec pointer serves as the record's type: bytes are decoded only with the codec that
  // encoded them.
  if (it == definitions_.end() || it->second.codec != codec) return false;
  return Decode(codec, it->second.bytes, record);
}

bool DefinitionStore::Rename(const std::string &family, const std::string &from,
                             const std::string &to) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = definitions_.find({family, from});
  // Renaming to a name already in the family fails, and that includes the definition's present
  // name.
  if (it == definitions_.end() || definitions_.count({family, to}) != 0) return false;
  Stored stored = std::move(it->second);
  definitions_.erase(it);
  definitions_.emplace(std::make_pair(family, to), std::move(stored));
  return true;
}

bool DefinitionStore::Delete(const std::string &family, const std::string &name) {
  std::lock_guard<std::mutex> hold(lock_);
  return definitions_.erase({family, name}) != 0;
}

std::vector<std::string> DefinitionStore::Names(const std::string &family) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> names;
  for (const auto &[key, stored] : definitions_) {
    if (key.first == family) names.push_back(key.second);
  }
  return names;
}

void DefinitionStore::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  definitions_.clear();
}

}  // namespace zq::testhost
