// Encryption policy, configuration options, algorithm support and the FIPS entry points.
#include <atomic>
#include <initializer_list>

#include "security/internal.h"

namespace zq::security {
namespace {

constexpr int32_t kPolicyUnset = -1;
constexpr int32_t kPolicyRequired = 1;
constexpr int32_t kPolicyDisabled = 2;
constexpr uint32_t kDes = 1;
constexpr uint32_t kRsaLevel1 = 4;
constexpr char kInvalidOption[] = "Invalid Option";
constexpr char kInvalid[] = "Invalid";

// Plain shared words, read and written without a lock; atomics keep that free of data races.
struct SettingsSet {
  std::atomic<uint32_t> fips{0};
  std::atomic<uint32_t> dataAlgorithm{0};
  std::atomic<uint32_t> word2{0};
  std::atomic<uint32_t> publicKeyAlgorithm{0};
  std::atomic<uint32_t> word4{0};
  std::atomic<int32_t> policy{kPolicyUnset};
  std::atomic<uint32_t> initialised{0};
};
struct SecuritySettings {
  SettingsSet current;
  SettingsSet configured;
};
SecuritySettings g_settings;
std::atomic<uint32_t> LastCryptoError{0};

constexpr const char *kDataAlgorithmNames[] = {
    "Disabled", "DES",       "RC4 (128)", "RC4 (2048)",     "RC4 (64)",
    "RC4 (56)", "AES (128)", "AES (256)", "FIPS AES (128)", "FIPS AES (256)"};
constexpr const char *kPublicKeyNames[] = {
    "Disabled",    "Obsolete ECC 163", "Obsolete ECC 239", "Obsolete ECC 571",
    "RSA 512-bit", "RSA 1024-bit",     "RSA 2048-bit"};
constexpr const char *kPolicyNames[] = {"Optional", "Required", "Disabled"};

template <size_t N>
const char *NameOf(const char *const (&table)[N], int64_t number) {
  return number >= 0 && number < int64_t(N) ? table[number] : kInvalid;
}

uint32_t LevelOf(uint32_t algorithm) {
  switch (algorithm) {
    case 1:
      return 1;
    case 2:
    case 6:
    case 8:
      return 2;
    case 3:
    case 7:
    case 9:
      return 3;
    default:
      return 0;
  }
}

const char *LevelName(uint32_t level) {
  if (level >= 1 && level <= 3) return Constants().levelNames[level - 1];
  return level == 0 ? "Disabled" : kInvalid;
}

bool IsFipsAlgorithm(uint32_t algorithm) {
  return algorithm == 8 || algorithm == 9;
}

// Options 4 and 12: the data algorithm's name, or "Disabled" under policy 2.
const char *DataAlgorithmText(const SettingsSet &set) {
  if (set.policy.load() == kPolicyDisabled) return "Disabled";
  return NameOf(kDataAlgorithmNames, set.dataAlgorithm.load());
}
const char *PublicKeyText(const SettingsSet &set) {
  if (set.policy.load() == kPolicyDisabled) return "Disabled";
  return NameOf(kPublicKeyNames, set.publicKeyAlgorithm.load());
}
uint32_t DataAlgorithmLevel(const SettingsSet &set) {
  uint32_t algorithm = set.dataAlgorithm.load();
  if (set.policy.load() == kPolicyDisabled || algorithm > 9) return 0;
  return LevelOf(algorithm);
}
// Options 13 and 20 map between the FIPS and the plain AES numbers.
uint32_t MappedAlgorithm(uint32_t from1, uint32_t to1, uint32_t from2, uint32_t to2) {
  const SettingsSet &set = g_settings.configured;
  if (set.policy.load() == kPolicyDisabled) return 0;
  uint32_t algorithm = set.dataAlgorithm.load();
  if (algorithm == from1) return to1;
  if (algorithm == from2) return to2;
  return algorithm;
}

// The newer query names itself only when it answers "True".
int32_t AlgorithmSupported(uint32_t algorithm, bool newQuery) {
  bool supported = algorithm == kDes;
  LastCryptoError.store(supported ? kOk : kDataAlgUnsupported);
  if (supported && newQuery) {
    CryptoTrace(kTraceEntry, "IsNewDataEncryptAlgSupported (%d) Return:%s\n", algorithm, "True");
  } else {
    CryptoTrace(kTraceEntry, "IsDataEncryptAlgSupported (%d) Return:%s\n", algorithm,
                supported ? "True" : "False");
  }
  return supported ? 1 : 0;
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t InitializeSecurity(uint32_t, uint32_t dataAlgorithm, uint32_t word2,
                                      uint32_t publicKeyAlgorithm, uint32_t word4, int32_t policy) {
  bool fipsCall = policy != kPolicyDisabled && IsFipsAlgorithm(dataAlgorithm);
  CryptoTrace(kTraceEntry, "InitializeSecurity(Policy:%d Enc:%d PK:%d)\n", policy, dataAlgorithm,
              publicKeyAlgorithm);
  SettingsSet &current = g_settings.current;
  int32_t status = kOk;
  if (current.initialised.load() != 0) {
    if (current.fips.load() == 0) {
      if (fipsCall) status = kFipsRequestRefused;
    } else if (!fipsCall || policy != kPolicyRequired) {
      status = kFipsSettingsRefused;
    }
  }
  if (status != kOk) {
    LastCryptoError.store(uint32_t(status));
    CryptoTrace(kTraceFailure, "-->InitializeSecurity Failed:(%d)\n", status);
    return status;
  }
  // The configured set follows the current one at every accepted call.
  for (SettingsSet *set : {&current, &g_settings.configured}) {
    set->dataAlgorithm.store(dataAlgorithm);
    set->word2.store(word2);
    set->publicKeyAlgorithm.store(publicKeyAlgorithm);
    set->word4.store(word4);
    set->policy.store(policy);
    set->initialised.store(1);
    set->fips.store(fipsCall ? 1 : 0);
  }
  return kOk;
}

extern "C" int32_t CheckEncryptionPolicy(uint32_t policy, int32_t dataAlgorithm,
                                         uint32_t publicKeyAlgorithm) {
  CryptoTrace(kTraceEntry, "CheckEncryptionPolicy(Policy:%d Enc:%d PK:%d)\n", policy, dataAlgorithm,
              publicKeyAlgorithm);
  if (dataAlgorithm != 8 && dataAlgorithm != 9) return kOk;
  if (policy == 0) return kFipsOptionalPolicy;
  if (policy == 1 && publicKeyAlgorithm == kRsaLevel1) return kPublicKeyAlgUnsupported;
  return kOk;
}

extern "C" int32_t GetEncryptAlgDefaults(uint32_t *publicKeyAlgorithm, uint32_t *dataAlgorithm) {
  if (publicKeyAlgorithm != nullptr) *publicKeyAlgorithm = kRsaLevel1;
  if (dataAlgorithm != nullptr) *dataAlgorithm = kDes;
  CryptoTrace(kTraceEntry, "GetEncryptAlgDefaults(PublicKey=%d,DataKey=%d)\n", kRsaLevel1, kDes);
  return kOk;
}

extern "C" int32_t EncryptionLevel(void) {
  CryptoTrace(kTraceEntry, "EncryptionLevel\n");
  return 1;
}

extern "C" const char *GetEncryptConfig(uint32_t option) {
  CryptoTrace(kTraceEntry, "GetEncryptConfig\n");
  const SettingsSet &current = g_settings.current;
  const SettingsSet &configured = g_settings.configured;
  switch (option) {
    case 1:
    case 2:
    case 3:
      return "Disabled";
    case 4:
    case 5:
      return DataAlgorithmText(current);
    case 7: {
      int32_t policy = current.policy.load();
      return policy == kPolicyUnset ? " " : NameOf(kPolicyNames, policy);
    }
    case 9:
      return PublicKeyText(current);
    case 12:
    case 13:
      return DataAlgorithmText(configured);
    case 16:
      return PublicKeyText(configured);
    case 18:
      return LevelName(LevelOf(current.dataAlgorithm.load()));
    case 19:
      return LevelName(uint32_t(EncryptionLevel()));
    default:
      return kInvalidOption;
  }
}

extern "C" uint32_t GetEncryptConfigInt(uint32_t option) {
  CryptoTrace(kTraceEntry, "GetEncryptConfigInt\n");
  const SettingsSet &current = g_settings.current;
  const SettingsSet &configured = g_settings.configured;
  switch (option) {
    case 4:
      return DataAlgorithmLevel(current);
    case 7:
      return uint32_t(current.policy.load());
    case 8:
      return current.word2.load();
    case 9:
      return current.publicKeyAlgorithm.load();
    case 10:
      return current.word4.load();
    case 12:
      return DataAlgorithmLevel(configured);
    case 13:
      return MappedAlgorithm(8, 6, 9, 7);
    case 14:
      return uint32_t(configured.policy.load());
    case 15:
      return configured.word2.load();
    case 16:
      return configured.policy.load() == kPolicyDisabled ? 0 : configured.publicKeyAlgorithm.load();
    case 17:
      return configured.word4.load();
    case 19:
      return uint32_t(EncryptionLevel());
    case 20:
      return MappedAlgorithm(6, 8, 7, 9);
    default:
      return 0;
  }
}

extern "C" int32_t SetEncryptConfigInt(uint32_t option, uint32_t, int32_t value) {
  CryptoTrace(kTraceEntry, "SetEncryptConfigInt\n");
  SettingsSet &configured = g_settings.configured;
  switch (option) {
    case 11:
      configured.fips.store(uint32_t(value));
      break;
    case 13:
    case 20:
      configured.dataAlgorithm.store(uint32_t(value));
      break;
    case 14:
      configured.policy.store(value);
      break;
    case 15:
      configured.word2.store(uint32_t(value));
      break;
    case 16:
      configured.publicKeyAlgorithm.store(uint32_t(value));
      break;
    case 17:
      configured.word4.store(uint32_t(value));
      break;
    default:
      break;
  }
  return kOk;
}

extern "C" int32_t GetEncryptConfigValue(int32_t option, int32_t flags, int32_t value) {
  CryptoTrace(kTraceEntry, "GetEncryptConfigValue\n");
  switch (option) {
    case 1:
      return (flags & 1) != 0 || (value >= 6 && value <= 9) ? 1 : 0;
    case 2:
      return value == 8 || value == 9 ? 1 : 0;
    case 4:
      return value;
    case 6:
      return (flags & 2) != 0 || value == 6 || value == 7 ? 1 : 0;
    default:
      return 0;
  }
}

extern "C" int32_t determineEncryptionValue(uint32_t *out) {
  CryptoTrace(kTraceEntry, "determineEncryptionValue\n");
  SettingsSet &configured = g_settings.configured;
  uint32_t algorithm = configured.dataAlgorithm.load();
  if (configured.fips.load() == 0) {
    if (algorithm == 8) algorithm = 6;
    if (algorithm == 9) algorithm = 7;
  } else {
    if (algorithm == 6) algorithm = 8;
    if (algorithm == 7) algorithm = 9;
  }
  configured.dataAlgorithm.store(algorithm);
  if (out != nullptr) *out = algorithm;
  return kOk;
}

extern "C" int32_t SetFipsConfig(uint32_t *out) {
  CryptoTrace(kTraceEntry, "SetFipsConfig\n");
  if (out != nullptr) *out = 0;
  return determineEncryptionValue(out);
}

extern "C" int32_t SetEncryptLevel(int32_t level, int32_t *out) {
  CryptoTrace(kTraceEntry, "SetEncryptLevel\n");
  if (out != nullptr) *out = level >= 1 && level <= 3 ? level : -1;
  return kOk;
}

extern "C" uint32_t DefaultPublicKeyAlgorithm(void) {
  SettingsSet &configured = g_settings.configured;
  uint32_t algorithm = configured.publicKeyAlgorithm.load();
  if (algorithm != 0 && configured.fips.load() == 0) return algorithm;
  configured.publicKeyAlgorithm.store(kRsaLevel1);
  return kRsaLevel1;
}

extern "C" int32_t SetDefaultSecurityPolicy(void) {
  CryptoTrace(kTraceEntry, "SetDefaultSecurityPolicy\n");
  SettingsSet &configured = g_settings.configured;
  uint32_t fips = configured.fips.load();
  if ((fips != 0 && fips != UINT32_MAX) || configured.policy.load() == kPolicyUnset) {
    configured.policy.store(kPolicyRequired);
  }
  return configured.policy.load();
}

extern "C" int32_t IsDataEncryptAlgSupported(uint32_t dataAlgorithm) {
  return AlgorithmSupported(dataAlgorithm, false);
}

extern "C" int32_t IsNewDataEncryptAlgSupported(uint32_t dataAlgorithm) {
  return AlgorithmSupported(dataAlgorithm, true);
}

extern "C" uint32_t GetLastCryptoError(void) {
  return LastCryptoError.load();
}

extern "C" int32_t InitCryptoContext(CryptoContext *context) {
  if (context != nullptr) *context = CryptoContext{};
  return kOk;
}

extern "C" int32_t ReleaseCryptoContext(CryptoContext *) {
  return kOk;
}

extern "C" int32_t FIPSSelfTest(void *) {
  CryptoTrace(kTraceEntry, "FIPSSelfTest\n");
  return kOk;
}

extern "C" int32_t FipsRequired(void) {
  CryptoTrace(kTraceEntry, "FipsRequired\n");
  return kOk;
}

extern "C" int32_t EnableFipsMode(void) {
  CryptoTrace(kTraceEntry, "EnableFipsMode\n");
  return kOk;
}

extern "C" int32_t SelfTestFailed(void) {
  CryptoTrace(kTraceEntry, "SelfTestFailed()\n");
  return kOk;
}
