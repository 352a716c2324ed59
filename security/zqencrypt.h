/* Security library: password scrambling, encryption, hashing, channel encryption.
 *
 * Every operation returns an int32_t status, 0 for success, and hands out heap results that the
 * caller releases with free. Statuses: 233 bad argument, 300 out of memory, 329 no match,
 * 9004 check value mismatch, 9005 a cipher, digest or random step failed, 9006 public-key
 * algorithm not supported, 9007 data algorithm not supported, 9014 a length out of bounds,
 * 9015 a required argument is null, 9016 digest mismatch, 9018/9019/9020 policy refusals. */
#ifndef ZQ_SECURITY_ZQENCRYPT_H
#define ZQ_SECURITY_ZQENCRYPT_H

#include <pthread.h>
#include <stdint.h>

#include "common/zqexport.h"

struct tm;
struct evp_cipher_st; /* OpenSSL's EVP_CIPHER */
struct evp_pkey_st;   /* OpenSSL's EVP_PKEY */

ZQ_BEGIN_DECLS

/* ---- Shared records ---------------------------------------------------------------------- */

typedef struct BufItem {
  uint32_t length;
  uint8_t *data;
} BufItem;

/* Passed through the operations and never read; kept for the interface's shape. */
typedef struct CryptoContext {
  uint32_t flags;
  void *reserved;
} CryptoContext;

typedef struct DataEncryptKey {
  int32_t algorithm;
  uint8_t *keyData; /* cipher key from byte 0, IV after it (see EncryptData) */
  uint32_t keyLength;
  uint8_t macKey[8];
} DataEncryptKey;

/* A cipher with the name its trace labels carry ({"DES", DES-CBC}, {"AES (256)", AES-256-CBC}). */
typedef struct CipherInfo {
  const char *name;
  const struct evp_cipher_st *cipher;
} CipherInfo;

/* One half of an RSA key pair. Public: the modulus, big-endian. Private: the text
 * "<d in hex>\n<n in hex>" with its NUL counted in length. Cleared: algorithm -1, no data. */
typedef struct PPKey {
  int32_t algorithm;
  uint8_t *data;
  uint32_t length;
} PPKey;

/* ---- Built-in constants -----------------------------------------------------------------
 * Every table, pad, IV and key the library has built in lives in this one record. The defaults
 * are fixed for good: stored scrambled, obfuscated and encrypted values can be read back only
 * with the constants that wrote them. */
typedef struct SecurityConstants {
  /* Legacy scrambler: padding strings (the first character of each occurs nowhere else in its
   * first 29), substitution rows (permutations of 0..94), row index (0..6), position
   * permutations (of 0..29). */
  char scramblePadding[11][31];
  uint8_t scrambleRows[7][95];
  int16_t scrambleRowIndex[48];
  int16_t scramblePermutations[8][30];
  /* The 30 printable characters that fill short passwords before obfuscation. */
  char obfuscationPad[31];
  /* The fixed IV (8 constant bytes, then 8 zero bytes) and the MAC key of password values. */
  uint8_t fixedIv[16];
  uint8_t macKey[8];
  /* Display names of encryption levels 1, 2 and 3. */
  char levelNames[3][32];
} SecurityConstants;

/* The one call that changes the constants: copies *constants (null restores the defaults).
 * Meant for start-up, before other threads use the library. 0, or 233 when a table breaks its
 * rule above. */
ZQ_EXPORT int32_t SetSecurityConstants(const SecurityConstants *constants);
/* Copies the constants in force into *out. 0, or 233 for a null argument. */
ZQ_EXPORT int32_t GetSecurityConstants(SecurityConstants *out);

/* ---- Load-time hooks and mutexes ---------------------------------------------------------- */

ZQ_EXPORT int CryptoThreadSetup(void);
ZQ_EXPORT int CryptoThreadCleanup(void);
ZQ_EXPORT void CryptoLockingCallback(int mode, int n, const char *file, int line);
ZQ_EXPORT unsigned long CryptoThreadIdCallback(void);
ZQ_EXPORT void InitTraceMutex(void);
ZQ_EXPORT void CryptoMutexInit(pthread_mutex_t *mutex);
ZQ_EXPORT void CryptoMutexLock(pthread_mutex_t *mutex);
ZQ_EXPORT void CryptoMutexUnlock(pthread_mutex_t *mutex);

/* ---- Trace file (ZQCRYPTOTRACE, ZQCRYPTOTRACELEVEL) ------------------------------------- */

ZQ_EXPORT void CryptoTraceInit(void);
ZQ_EXPORT void CryptoTrace(uint32_t mask, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
ZQ_EXPORT void CryptoTraceDump(const uint8_t *data, uint32_t length, const char *label,
                               uint32_t mask);
ZQ_EXPORT struct tm *CryptoLocaltime(int64_t seconds, struct tm *out);

/* ---- Random bytes ------------------------------------------------------------------------ */

ZQ_EXPORT int32_t GenRandomBytes(CryptoContext *context, uint32_t count, uint8_t *out);
ZQ_EXPORT int32_t GatherEntropy(CryptoContext *context, uint8_t *out, int32_t count);

/* ---- Legacy scrambler and string checksums ------------------------------------------------
 * Both directions work in place on a buffer of at least 31 bytes. */

ZQ_EXPORT void ScramblePassword(uint32_t seed, char *text);
ZQ_EXPORT void UnscramblePassword(uint32_t seed, char *text);
ZQ_EXPORT int32_t StringCharSum(const char *text);
ZQ_EXPORT int32_t StringChecksum(const char *text);

/* ---- Password hashing (password fields are char[31]) ------------------------------------- */

ZQ_EXPORT int32_t HashPassword(char *password);
ZQ_EXPORT int32_t VerifyHashedPassword(const char *password, const char *stored,
                                       uint32_t emptyMatchesSpace);
ZQ_EXPORT int32_t ObfuscatePassword(char *password);
ZQ_EXPORT int32_t ComputeSaltedHash(char *password, uint8_t out[21]);
ZQ_EXPORT int32_t CompareSaltedHash(char *password, const uint8_t stored[21]);
ZQ_EXPORT int32_t Md5Digest(const uint8_t *data, uint32_t length, uint8_t out[16]);
ZQ_EXPORT int32_t Md5Digest30(const char *text, uint8_t out[16]);

/* ---- Encryption policy and configuration ------------------------------------------------- */

ZQ_EXPORT int32_t InitializeSecurity(uint32_t word0, uint32_t dataAlgorithm, uint32_t word2,
                                     uint32_t publicKeyAlgorithm, uint32_t word4, int32_t policy);
ZQ_EXPORT int32_t CheckEncryptionPolicy(uint32_t policy, int32_t dataAlgorithm,
                                        uint32_t publicKeyAlgorithm);
ZQ_EXPORT int32_t GetEncryptAlgDefaults(uint32_t *publicKeyAlgorithm, uint32_t *dataAlgorithm);
ZQ_EXPORT int32_t EncryptionLevel(void);
ZQ_EXPORT const char *GetEncryptConfig(uint32_t option);
ZQ_EXPORT uint32_t GetEncryptConfigInt(uint32_t option);
ZQ_EXPORT int32_t SetEncryptConfigInt(uint32_t option, uint32_t unused, int32_t value);
ZQ_EXPORT int32_t GetEncryptConfigValue(int32_t option, int32_t flags, int32_t value);
ZQ_EXPORT int32_t determineEncryptionValue(uint32_t *out);
ZQ_EXPORT int32_t SetFipsConfig(uint32_t *out);
ZQ_EXPORT int32_t SetEncryptLevel(int32_t level, int32_t *out);
ZQ_EXPORT uint32_t DefaultPublicKeyAlgorithm(void);
ZQ_EXPORT int32_t SetDefaultSecurityPolicy(void);
ZQ_EXPORT int32_t IsDataEncryptAlgSupported(uint32_t dataAlgorithm);
ZQ_EXPORT int32_t IsNewDataEncryptAlgSupported(uint32_t dataAlgorithm);
ZQ_EXPORT uint32_t GetLastCryptoError(void);
ZQ_EXPORT int32_t InitCryptoContext(CryptoContext *context);
ZQ_EXPORT int32_t ReleaseCryptoContext(CryptoContext *context);
ZQ_EXPORT int32_t FIPSSelfTest(void *unused);
ZQ_EXPORT int32_t FipsRequired(void);
ZQ_EXPORT int32_t EnableFipsMode(void);
ZQ_EXPORT int32_t SelfTestFailed(void);

/* ---- Data keys, symmetric encryption and MAC ---------------------------------------------
 * Key data: DES generation, key bytes 0-7 and IV bytes 8-15 (at least 16 bytes); AES
 * generation, key bytes 0-31 with the IV at bytes 16-31 (at least 32 bytes). */

ZQ_EXPORT int32_t GenDataEncryptKeys(CryptoContext *context, uint32_t dataAlgorithm,
                                     const uint8_t secret[40], const uint8_t random1[20],
                                     const uint8_t random2[20], DataEncryptKey *serverKey,
                                     DataEncryptKey *clientKey);
ZQ_EXPORT int32_t ComputeMac(const uint8_t macKey[8], const uint8_t *data, uint32_t length,
                             uint8_t out[16]);
ZQ_EXPORT int32_t EncryptData(CryptoContext *context, DataEncryptKey *key, const uint8_t *data,
                              uint32_t length, uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t DecryptData(CryptoContext *context, DataEncryptKey *key, const uint8_t *data,
                              uint32_t length, uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t EncryptDataAes(CryptoContext *context, DataEncryptKey *key, const uint8_t *data,
                                 uint32_t length, uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t DecryptDataAes(CryptoContext *context, DataEncryptKey *key, const uint8_t *data,
                                 uint32_t length, uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t SaltData(CryptoContext *context, const uint8_t *data, uint32_t length,
                           uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t UnsaltData(CryptoContext *context, const uint8_t *data, uint32_t length,
                             uint8_t **out, uint32_t *outLength);
/* One CBC run with block padding into out, which holds length plus one block. keyLength 0
 * keeps the cipher's own. 0, 9005 when a cipher step fails, 9015 for missing or short keys. */
ZQ_EXPORT int32_t EvpEncrypt(const struct evp_cipher_st *cipher, DataEncryptKey *key,
                             const uint8_t *iv, uint32_t keyLength, const uint8_t *data,
                             uint32_t length, uint8_t *out, uint32_t *outLength);
ZQ_EXPORT int32_t DynEvpEncrypt(CipherInfo *info, DataEncryptKey *key, const uint8_t *iv,
                                uint32_t keyLength, const uint8_t *data, uint32_t length,
                                uint8_t *out, uint32_t *outLength);
ZQ_EXPORT int32_t EvpDecrypt(const struct evp_cipher_st *cipher, DataEncryptKey *key,
                             const uint8_t *iv, uint32_t keyLength, const uint8_t *data,
                             uint32_t length, uint8_t *out, uint32_t *outLength);
ZQ_EXPORT int32_t DynEvpDecrypt(CipherInfo *info, DataEncryptKey *key, const uint8_t *iv,
                                uint32_t keyLength, const uint8_t *data, uint32_t length,
                                uint8_t *out, uint32_t *outLength);

/* ---- Password encryption (DES generation) ----------------------------------------------
 * Encrypted passwords are exactly 120 base64 characters (out holds 121 bytes). Key data must hold
 * at least 16 bytes. EncryptCharPasswordEx may be given one buffer as password and out. */

ZQ_EXPORT int32_t EncryptPasswordEx(BufItem *keyData, uint32_t dataAlgorithm, BufItem *password,
                                    char out[121]);
ZQ_EXPORT int32_t EncryptCharPasswordEx(BufItem *keyData, const char *password, char out[121]);
ZQ_EXPORT int32_t DecryptPasswordEx(BufItem *keyData, uint32_t dataAlgorithm, const char *text,
                                    BufItem *out);
ZQ_EXPORT int32_t DecryptCharPasswordEx(BufItem *keyData, char *text);
ZQ_EXPORT int32_t EncryptCharData(int32_t digestFlag, const char *text, const char *keyText,
                                  char **out);
ZQ_EXPORT int32_t DecryptCharData(int32_t digestFlag, const char *text, const char *keyText,
                                  char **out);
ZQ_EXPORT int32_t EncryptFunction(const char *text, const char *password, char **out);
ZQ_EXPORT int32_t DecryptFunction(const char *text, const char *password, char **out);
ZQ_EXPORT int32_t CRYPTLIB_EncryptBuffer(DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                                         uint32_t saltLength, BufItem *out);
ZQ_EXPORT int32_t CRYPTLIB_DecryptBuffer(DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                                         BufItem *out);
ZQ_EXPORT int32_t CRYPTLIB_SaltBuffer(BufItem *in, BufItem *out, uint8_t direction);

/* ---- Algorithm-tagged values ("__%02d__" in front; none means algorithm 1) ---------------- */

ZQ_EXPORT int32_t WriteAlgorithmTag(uint32_t algorithm, const char *payload, char **out);
/* The algorithm: the number read, 1 for an untagged text, 0 for a malformed tag. */
ZQ_EXPORT uint32_t ReadAlgorithmTag(const char *text, int32_t *payloadOffset);
ZQ_EXPORT int32_t EncryptFunctionTagged(const char *text, const char *password, char **out,
                                        uint32_t algorithm);
ZQ_EXPORT int32_t DecryptFunctionTagged(const char *text, const char *password, char **out,
                                        uint32_t *algorithm);
ZQ_EXPORT int32_t EncryptFunctionWithAlg(const char *text, const char *password, char **out,
                                         uint32_t algorithm);
ZQ_EXPORT int32_t DecryptFunctionWithAlg(const char *text, const char *password, char **out,
                                         uint32_t *algorithm);
ZQ_EXPORT int32_t EncryptCharDataAes(int32_t digestFlag, const char *text, const char *keyText,
                                     char **out, uint32_t algorithm);
ZQ_EXPORT int32_t DecryptCharDataAes(int32_t digestFlag, const char *text, const char *keyText,
                                     char **out, uint32_t *algorithm);
ZQ_EXPORT int32_t CRYPTLIB_EncryptBufferAes(DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                                            uint32_t saltLength, BufItem *out);
ZQ_EXPORT int32_t CRYPTLIB_DecryptBufferAes(DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                                            BufItem *out);
/* For algorithm 7 keyData becomes a new 32-byte copy the caller frees; otherwise it borrows. */
ZQ_EXPORT int32_t MakeDataEncryptKey(DataEncryptKey *key, const char *keyText, int32_t algorithm);
ZQ_EXPORT int32_t BuildKeyMaterial(const char *password, const uint8_t salt[16], uint8_t **out,
                                   uint32_t *length);
ZQ_EXPORT int32_t AesEncryptWithKeyMaterial(const uint8_t *data, uint32_t length,
                                            const uint8_t *keyMaterial, uint32_t keyMaterialLength,
                                            uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t AesDecryptWithKeyMaterial(const uint8_t *data, uint32_t length,
                                            const uint8_t *keyMaterial, uint32_t keyMaterialLength,
                                            uint8_t **out, uint32_t *outLength);

/* ---- Key pairs and public-key operations (algorithm 4: RSA, 672 bits, exponent 3, OAEP) --- */

ZQ_EXPORT int32_t IsPublicKeyAlgSupported(uint32_t algorithm);
ZQ_EXPORT int32_t GenPPKeyPair(CryptoContext *context, uint32_t algorithm, PPKey *publicKey,
                               PPKey *privateKey);
ZQ_EXPORT int32_t DestroyPPKeyPair(PPKey *publicKey, PPKey *privateKey);
ZQ_EXPORT int32_t PublicKeyEncrypt(CryptoContext *context, PPKey *publicKey, const uint8_t *data,
                                   uint32_t length, uint8_t **out, uint32_t *outLength);
ZQ_EXPORT int32_t PublicKeyDecrypt(CryptoContext *context, PPKey *privateKey, const uint8_t *data,
                                   uint32_t length, uint8_t **out, uint32_t *outLength);
/* A checked key (up to 3 attempts), released with EVP_PKEY_free; null when none. */
ZQ_EXPORT struct evp_pkey_st *GenerateRsaKey(uint32_t bits);
/* The private-half text "<d hex>\n<n hex>", released with free. */
ZQ_EXPORT char *RsaKeyToText(struct evp_pkey_st *key);
/* A key from a private-half text of at most length bytes (exponent 3 restored). */
ZQ_EXPORT struct evp_pkey_st *RsaKeyFromText(const char *text, uint32_t length);

ZQ_END_DECLS

#endif
