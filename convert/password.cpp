// Password values moved between their stored forms, in place. Every clear text handled here sits
// in a bounded field that is wiped before it is released; replaced texts are wiped too.
#include <algorithm>
#include <cstring>
#include <utility>

#include "charset/charset_bounds.h"
#include "charset/mbstring.h"
#include "convert/convert.h"
#include "security/internal.h"

namespace zq::conv {
namespace {

using security::Secret;
using security::WipeFree;

constexpr int kNoMemory = 154;
constexpr int kEmptyList = 216;
constexpr int kNoItems = 165;
constexpr int kTooLong = 9014;
constexpr uint32_t kUserPasswordField = 102;
constexpr size_t kLegacyField = 30;  // scrambled form and hash
constexpr size_t kEncrypted = 120;   // encrypted password text

constexpr ZQPasswordMigrationSettings kDefaults = {
    0x5A3C96E1u,
    0x2F71B8D4u,
    {{0x3B, 0x91, 0xE4, 0x07, 0xC2, 0x5D, 0x78, 0xA6},
     {0x14, 0xF9, 0x62, 0xBD, 0x8E, 0x23, 0xD0, 0x4F},
     {0xA7, 0x36, 0x5B, 0xEC, 0x09, 0x92, 0x6D, 0xF1}}};

ZQPasswordMigrationSettings gSettings = kDefaults;

void WipeText(char *text) {
  if (text != nullptr) WipeFree(text, strlen(text));
}

void Replace(ZQValue *value, char *text) {
  WipeText(value->u.text);
  value->u.text = text;
}

void Empty(ZQValue *value) {
  Replace(value, nullptr);
  value->kind = 0;
}

// The cipher key, built afresh in its own block for one call or one list.
class CipherKey {
 public:
  CipherKey() : block_(static_cast<uint8_t *>(zq_malloc(sizeof gSettings.cipherKey))) {
    if (block_ == nullptr) return;
    size_t at = 0;
    for (const auto &piece : gSettings.cipherKey) {
      memcpy(block_ + at, piece, sizeof piece);
      at += sizeof piece;
    }
    item_ = {uint32_t(at), block_};
  }
  ~CipherKey() { WipeFree(block_, sizeof gSettings.cipherKey); }
  CipherKey(const CipherKey &) = delete;
  CipherKey &operator=(const CipherKey &) = delete;
  explicit operator bool() const { return block_ != nullptr; }
  BufItem *item() { return &item_; }

 private:
  uint8_t *block_;
  BufItem item_{};
};

// A zeroed block of `size` bytes holding, from `at`, `text` cut to the whole characters of its
// first `cut` bytes.
char *NewField(const char *text, size_t cut, size_t size, size_t at = 0) {
  auto *field = static_cast<char *>(zq_calloc(1, size));
  if (field != nullptr) CharsetSafeCopy(field + at, text, cut);
  return field;
}

// Encrypts the clear text at offset `at` of `buffer` (room for 121 bytes from there) and stores
// the buffer in the value; on failure the buffer goes and the value is emptied.
int EncryptInto(ZQValue *value, char *buffer, size_t offset) {
  if (buffer == nullptr) {
    Empty(value);
    return kNoMemory;
  }
  char *at = buffer + offset;
  size_t size = offset + kEncrypted + 1;
  CipherKey key;
  int status = key ? EncryptCharPasswordEx(key.item(), at, at) : kNoMemory;
  if (status != 0) {
    WipeFree(buffer, size);
    Empty(value);
    return status;
  }
  Replace(value, buffer);
  return 0;
}

// A legacy scrambled secret, unscrambled in a zeroed field: the unscrambler works on 30
// characters and must not run past a shorter text.
struct Unscrambled {
  Unscrambled(const char *secret, uint32_t seed) {
    CharsetSafeCopy(field.bytes, secret, kLegacyField);
    UnscramblePassword(seed, field.text());
  }
  Secret<kLegacyField + 1> field;
};

int Report(ZQStatusList *status, int number) {
  return AddStatus(status, ZQ_SEVERITY_ERROR, unsigned(number), "");
}

// Just past the prefix of `text` up to `end`: its first colon, or its second with `twoColons`;
// null when the colons are not there.
const char *PastPrefix(const char *text, const char *end, bool twoColons) {
  const char *at = text;
  for (int colons = twoColons ? 2 : 1; colons > 0; --colons) {
    const char *colon = CharsetStrChr(at, ':');
    if (colon == nullptr || colon >= end) return nullptr;
    at = colon + 1;
  }
  return at;
}

const char *SkipSpaces(const char *text) {
  while (*text == ' ') ++text;
  return text;
}

// The list walk: the output grows entry by entry, each secret encrypted in its own field.
class ListEncoder {
 public:
  int Entry(const char *start, const char *end, bool semicolon, bool twoColons, BufItem *key) {
    const char *secret = PastPrefix(start, end, twoColons);
    if (secret == nullptr) secret = start;  // no prefix: all of it is secret, none goes out clear
    size_t secretLength = size_t(end - secret);
    if (secretLength > kEncrypted) return kTooLong;
    size_t prefixLength = size_t(secret - start);
    if (!Reserve(prefixLength + kEncrypted + 2)) return kNoMemory;
    Secret<kEncrypted + 1> field;
    memcpy(field.bytes, secret, secretLength);
    // A secret of the full width is already encrypted.
    if (secretLength != kEncrypted) {
      int status = EncryptCharPasswordEx(key, field.text(), field.text());
      if (status != 0) return status;
    }
    char *out = Text();
    memcpy(out + length_, start, prefixLength);
    length_ += prefixLength;
    memcpy(out + length_, field.bytes, kEncrypted);
    length_ += kEncrypted;
    if (semicolon) out[length_++] = ';';
    out[length_] = '\0';
    return 0;
  }
  char *Release() { return reinterpret_cast<char *>(out_.release()); }

 private:
  char *Text() { return reinterpret_cast<char *>(out_.get()); }
  bool Reserve(size_t more) {
    if (length_ + more <= out_.size()) return true;
    security::HeapBytes grown(std::max(out_.size() * 2, length_ + more));
    if (!grown) return false;
    if (out_) memcpy(grown.get(), out_.get(), length_ + 1);
    out_ = std::move(grown);
    return true;
  }
  security::HeapBytes out_;
  size_t length_ = 0;
};

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" int SetPasswordMigrationSettings(const ZQPasswordMigrationSettings *settings) {
  gSettings = settings != nullptr ? *settings : kDefaults;
  return 0;
}

extern "C" int GetPasswordMigrationSettings(ZQPasswordMigrationSettings *out) {
  if (out == nullptr) return 233;
  *out = gSettings;
  return 0;
}

extern "C" int MigrateUserPasswordField(ZQFieldValueList *list) {
  if (list == nullptr || list->items == nullptr) return 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    ZQValue *value = &list->items[i].value;
    if (list->items[i].fieldId != kUserPasswordField || value->kind != 4 ||
        value->u.text == nullptr)
      continue;
    char *field = NewField(value->u.text, kLegacyField, kEncrypted + 1);
    if (field == nullptr) {
      Empty(value);
      return kNoMemory;
    }
    UnscramblePassword(gSettings.userPasswordSeed, field);
    int status = HashPassword(field);
    if (status != 0) {
      WipeFree(field, kEncrypted + 1);
      Empty(value);
      return status;
    }
    Replace(value, field);
  }
  return 0;
}

extern "C" int ReencryptPasswordValue(ZQValue *value, uint32_t seed) {
  if (value == nullptr || value->u.text == nullptr) return 0;
  Unscrambled clear(value->u.text, seed);
  char *buffer = NewField(clear.field.text(), kEncrypted, kEncrypted + 1);
  return EncryptInto(value, buffer, 0);
}

extern "C" int ReencryptPasswordAfterColon(ZQValue *value, int32_t twoColons, uint32_t seed) {
  if (value == nullptr || value->u.text == nullptr) return 0;
  const char *text = value->u.text;
  const char *secret = PastPrefix(SkipSpaces(text), text + strlen(text), twoColons > 0);
  if (secret == nullptr || *secret == '\0') return 0;
  size_t prefix = size_t(secret - text);
  Unscrambled clear(secret, seed);
  char *buffer = NewField(clear.field.text(), kEncrypted, prefix + kEncrypted + 1, prefix);
  if (buffer != nullptr) memcpy(buffer, text, prefix);
  return EncryptInto(value, buffer, prefix);
}

extern "C" int MigrateServerInfoPasswords(ZQServerInfoList *list) {
  if (list == nullptr || list->count == 0) return kEmptyList;
  if (list->items == nullptr) return kNoItems;
  const uint32_t seed = gSettings.serverInfoSeed;
  int first = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    ZQValue *value = &list->items[i].value;
    if (value->kind != 4) continue;
    int status = 0;
    switch (list->items[i].number) {
      case 151: case 153: case 154: case 161: case 164:
        status = ReencryptPasswordValue(value, seed);
        break;
      case 152: case 165:
        status = ReencryptPasswordAfterColon(value, 0, seed);
        break;
      case 163:
        status = ReencryptPasswordAfterColon(value, 1, seed);
        break;
      default:
        break;
    }
    // The walk goes on; the first failure is the one reported.
    if (first == 0) first = status;
  }
  return first;
}

extern "C" int EncryptPasswordValue(ZQValue *value, ZQStatusList *status) {
  if (value == nullptr || value->u.text == nullptr) return 0;
  char *buffer = NewField(value->u.text, kEncrypted, kEncrypted + 1);
  int result = EncryptInto(value, buffer, 0);
  return result == 0 ? 0 : Report(status, result);
}

extern "C" int EncryptPasswordForVersion(uint32_t version, ZQValue *value, ZQStatusList *status) {
  if (version > 9) return EncryptPasswordValue(value, status);
  if (value == nullptr || value->u.text == nullptr) return 0;
  char *buffer = NewField(value->u.text, kLegacyField, kLegacyField + 1);
  if (buffer == nullptr) {
    Empty(value);
    return Report(status, kNoMemory);
  }
  ScramblePassword(gSettings.userPasswordSeed, buffer);
  Replace(value, buffer);
  return 0;
}

extern "C" int EncryptPasswordList(ZQValue *value, int32_t twoColons, ZQStatusList *status) {
  if (value == nullptr || value->kind != 4 || value->u.text == nullptr) return 0;
  const char *at = SkipSpaces(value->u.text);
  if (*at == '\0') return 0;
  ListEncoder out;
  CipherKey key;
  int result = key ? 0 : kNoMemory;
  while (result == 0 && *at != '\0') {
    const char *semicolon = CharsetStrChr(at, ';');
    const char *end = semicolon != nullptr ? semicolon : at + strlen(at);
    result = out.Entry(at, end, semicolon != nullptr, twoColons > 0, key.item());
    if (semicolon == nullptr) break;
    at = semicolon + 1;
    // The last entry loses its leading spaces; those of earlier ones belong to their prefix.
    if (CharsetStrChr(at, ';') == nullptr) at = SkipSpaces(at);
  }
  if (result != 0) {
    Empty(value);
    return Report(status, result);
  }
  Replace(value, out.Release());
  return 0;
}
