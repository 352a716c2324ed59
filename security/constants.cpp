// The built-in constants of the security library and the one call that changes them.
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "security/internal.h"

namespace zq::security {
namespace {

// Chosen once; stored values depend on every byte here, so they never change.
constexpr SecurityConstants kDefaults = {
    {
        "ac4PE5;NiDX9^5`B_CPsOK@-)YZl>s",
        "8;gIos<54@tA=gzIf~q7e7Vf]&CGAU",
        "UC]WQ)K45zdSKSyG&~WbEeAMmuXs<d",
        "|xvBq)(NuEqe}C$Yh<ybCkuK!eP:UX",
        "T}:@s!aOrZ-~vh*jcv_ooYZ`ts8*28",
        "Ry:BQk<>d8(KHo!W1(K:@|1(Mkx@-<",
        "=hmfdod|k:SgD5000L<pj{:@r%D&bo",
        "Kp},RBV~hhFhp7u<ji}mjtQa8D1%A>",
        "|]Ia@_Z$iq];T>p.tCkdXOFpe(+<*7",
        "0FlB1P]@%(YX-/A|t/`=`&wmp>R9aE",
        ")yItfLoWp:=`ZZRoZpe}.QA|r54uA=",
    },
    {
        {12, 16, 45, 31, 54, 53, 86, 29, 21, 41, 88, 84, 56, 26, 68, 82, 33, 11, 51,
         47, 1,  8,  70, 58, 83, 80, 6,  91, 37, 74, 77, 87, 24, 52, 22, 62, 0,  64,
         94, 65, 79, 19, 14, 9,  42, 50, 89, 85, 4,  38, 63, 2,  10, 30, 7,  36, 46,
         61, 49, 34, 17, 73, 44, 40, 28, 78, 81, 55, 27, 20, 18, 57, 23, 39, 69, 71,
         15, 72, 32, 48, 75, 67, 35, 60, 59, 43, 76, 66, 93, 92, 25, 13, 5,  90, 3},
        {11, 45, 79, 54, 5,  36, 38, 44, 51, 78, 32, 31, 73, 17, 39, 84, 23, 91, 7,
         68, 40, 93, 87, 48, 47, 12, 71, 90, 4,  77, 74, 37, 55, 10, 30, 19, 86, 33,
         34, 56, 35, 82, 16, 24, 67, 53, 28, 69, 18, 81, 46, 29, 85, 89, 52, 14, 80,
         75, 59, 20, 6,  50, 58, 3,  72, 13, 22, 65, 1,  64, 41, 57, 8,  43, 76, 63,
         83, 27, 25, 70, 2,  88, 9,  15, 61, 92, 66, 49, 42, 60, 26, 21, 62, 0,  94},
        {6,  88, 8,  23, 50, 10, 11, 87, 49, 76, 54, 45, 47, 28, 77, 61, 92, 0,  48,
         13, 36, 74, 41, 34, 51, 52, 42, 4,  7,  80, 14, 84, 69, 2,  65, 24, 60, 75,
         33, 63, 12, 1,  27, 16, 53, 20, 90, 82, 71, 67, 19, 5,  86, 81, 21, 39, 64,
         93, 73, 46, 40, 79, 29, 22, 68, 35, 25, 15, 44, 57, 94, 30, 37, 58, 3,  55,
         9,  72, 85, 78, 59, 66, 31, 62, 83, 18, 89, 56, 26, 43, 38, 17, 32, 91, 70},
        {46, 31, 53, 49, 73, 80, 30, 40, 52, 34, 57, 58, 38, 32, 22, 55, 48, 76, 6,
         83, 51, 24, 67, 90, 71, 16, 9,  62, 35, 72, 25, 47, 93, 86, 0,  37, 66, 69,
         18, 56, 36, 44, 65, 82, 91, 19, 14, 11, 92, 70, 77, 3,  78, 27, 63, 84, 89,
         79, 39, 59, 29, 12, 23, 15, 41, 54, 43, 81, 61, 60, 8,  85, 68, 4,  87, 88,
         13, 1,  33, 50, 20, 7,  75, 17, 45, 26, 28, 94, 74, 10, 2,  64, 21, 5,  42},
        {84, 82, 87, 24, 2,  15, 66, 42, 45, 81, 90, 50, 91, 74, 51, 40, 47, 43, 86,
         5,  3,  59, 4,  31, 76, 93, 46, 14, 21, 80, 78, 26, 69, 64, 22, 72, 13, 10,
         18, 60, 89, 70, 75, 27, 34, 92, 57, 36, 30, 63, 83, 79, 41, 9,  0,  48, 68,
         17, 8,  6,  37, 20, 12, 11, 53, 29, 62, 49, 39, 94, 33, 35, 58, 19, 71, 88,
         85, 67, 38, 1,  61, 44, 7,  25, 54, 16, 73, 23, 56, 55, 65, 52, 32, 28, 77},
        {77, 93, 36, 0,  94, 88, 69, 42, 12, 18, 38, 3,  39, 29, 51, 56, 35, 25, 62,
         64, 30, 40, 76, 66, 78, 68, 70, 10, 59, 14, 71, 13, 82, 47, 74, 46, 67, 4,
         26, 65, 7,  48, 33, 91, 20, 79, 41, 80, 53, 19, 73, 17, 15, 32, 90, 58, 27,
         2,  75, 81, 22, 52, 5,  28, 43, 24, 9,  89, 23, 11, 72, 57, 85, 55, 45, 49,
         50, 34, 86, 61, 44, 92, 83, 54, 21, 6,  31, 60, 1,  16, 87, 8,  37, 84, 63},
        {61, 42, 68, 36, 32, 53, 87, 11, 78, 72, 2,  76, 83, 89, 37, 92, 63, 48, 46,
         38, 49, 67, 82, 93, 70, 9,  73, 30, 4,  31, 24, 23, 74, 27, 17, 22, 8,  40,
         79, 5,  86, 55, 20, 43, 51, 94, 58, 66, 16, 18, 39, 57, 12, 56, 59, 7,  25,
         14, 45, 69, 65, 84, 26, 19, 80, 6,  91, 81, 1,  41, 35, 3,  15, 71, 64, 0,
         29, 90, 28, 10, 88, 75, 47, 50, 54, 44, 85, 77, 21, 13, 60, 33, 52, 34, 62},
    },
    {3, 1, 2, 6, 6, 5, 1, 1, 5, 3, 0, 2, 4, 2, 3, 5, 4, 5, 5, 4, 6, 4, 3, 3,
     6, 3, 0, 0, 6, 0, 6, 3, 3, 2, 6, 3, 6, 5, 6, 2, 6, 6, 4, 2, 3, 5, 6, 0},
    {
        {8,  27, 14, 6,  20, 13, 9,  21, 24, 11, 26, 1, 28, 17, 16,
         10, 25, 7,  29, 23, 0,  22, 19, 18, 12, 15, 2, 5,  4,  3},
        {25, 27, 23, 14, 6,  0, 21, 22, 9,  17, 12, 3,  16, 1,  2,
         7,  20, 5,  11, 13, 8, 18, 26, 28, 15, 29, 19, 4,  10, 24},
        {14, 12, 11, 13, 8,  5,  29, 25, 15, 26, 18, 4,  21, 17, 3,
         10, 6,  2,  16, 20, 27, 28, 7,  0,  24, 1,  23, 9,  19, 22},
        {17, 18, 24, 5,  12, 13, 0,  7,  28, 1,  2, 8,  14, 16, 11,
         19, 10, 6,  26, 29, 27, 15, 22, 21, 20, 3, 23, 9,  25, 4},
        {2,  25, 27, 11, 29, 13, 23, 14, 24, 1, 18, 19, 26, 0,  6,
         10, 15, 5,  12, 22, 8,  17, 16, 7,  4, 28, 3,  21, 20, 9},
        {22, 18, 27, 17, 2,  0,  8,  12, 20, 14, 4, 5,  1, 15, 23,
         19, 7,  24, 25, 28, 13, 11, 6,  21, 16, 9, 10, 3, 26, 29},
        {9,  29, 17, 22, 10, 13, 1,  20, 26, 0, 24, 6, 15, 8,  4,
         27, 21, 16, 12, 25, 7,  19, 11, 3,  5, 14, 2, 23, 28, 18},
        {12, 27, 0, 21, 9,  3,  2, 11, 18, 28, 22, 23, 8,  5,  17,
         1,  4,  6, 24, 13, 10, 7, 15, 20, 16, 25, 19, 29, 26, 14},
    },
    "r!m[hyavLZW8!g-^^IufYS7xO]cGlx",
    {0xee, 0x1a, 0x47, 0xd5, 0xec, 0x21, 0x80, 0x28, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {"Standard", "Enhanced", "Maximum"},
};

constexpr bool IsPermutation(const int16_t *entries, int n) {
  bool seen[95] = {};
  for (int i = 0; i < n; ++i) {
    if (entries[i] < 0 || entries[i] >= n || seen[entries[i]]) return false;
    seen[entries[i]] = true;
  }
  return true;
}

constexpr bool IsPrintableText(const char *text, int length, int capacity) {
  for (int i = 0; i < length; ++i)
    if (text[i] < 32 || text[i] > 126) return false;
  return length < capacity && text[length] == '\0';
}

constexpr bool IsValid(const SecurityConstants &c) {
  for (const auto &pad : c.scramblePadding) {
    if (!IsPrintableText(pad, 30, 31)) return false;
    // Unscrambling finds the padding by its marker, so the marker must be unique.
    for (int i = 1; i < 29; ++i)
      if (pad[i] == pad[0]) return false;
  }
  for (const auto &row : c.scrambleRows) {
    int16_t entries[95] = {};
    for (int i = 0; i < 95; ++i) entries[i] = row[i];
    if (!IsPermutation(entries, 95)) return false;
  }
  for (int i = 0; i < 42; ++i)
    if (c.scrambleRowIndex[i] < 0 || c.scrambleRowIndex[i] > 6) return false;
  for (const auto &perm : c.scramblePermutations)
    if (!IsPermutation(perm, 30)) return false;
  if (!IsPrintableText(c.obfuscationPad, 30, 31)) return false;
  for (const auto &name : c.levelNames) {
    bool terminated = false;
    for (char ch : name) terminated = terminated || ch == '\0';
    if (!terminated) return false;
  }
  return true;
}
static_assert(IsValid(kDefaults));

// Replaced records stay allocated: a reader may still hold a pointer into one (level names are
// handed out as constant texts).
struct Retained {
  SecurityConstants constants;
  Retained *next;
};
std::atomic<const SecurityConstants *> g_current{&kDefaults};
std::mutex g_setMutex;
Retained *g_retained = nullptr;

}  // namespace

const SecurityConstants &Constants() {
  return *g_current.load(std::memory_order_acquire);
}

}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t SetSecurityConstants(const SecurityConstants *constants) {
  if (constants == nullptr) {
    g_current.store(&kDefaults, std::memory_order_release);
    return kOk;
  }
  if (!IsValid(*constants)) return kBadArgument;
  auto *node = new (std::nothrow) Retained{*constants, nullptr};
  if (node == nullptr) return kNoMemory;
  std::lock_guard<std::mutex> lock(g_setMutex);
  node->next = g_retained;
  g_retained = node;
  g_current.store(&node->constants, std::memory_order_release);
  return kOk;
}

extern "C" int32_t GetSecurityConstants(SecurityConstants *out) {
  if (out == nullptr) return kBadArgument;
  *out = Constants();
  return kOk;
}
