// Mapping tables made at build time from ICU's converters (see gen/make_tables.cpp).
#ifndef ZQ_CHARSET_TABLES_H
#define ZQ_CHARSET_TABLES_H

#include <cstdint>

namespace zq::charset::tables {

inline constexpr int kBig5Cells = 157;
inline constexpr int kBig5Count = 94 * kBig5Cells;  // lead bytes 0xA1-0xFE
inline constexpr int kCnsPlaneSize = 94 * 94;
inline constexpr int kCnsPlanes = 4;

// Big5 index -> plane-wide CNS index + 1 (plane p starts at (p - 1) x 8836); 0 where none.
extern const uint32_t kBig5ToCns[kBig5Count];
// Plane-wide CNS index -> Big5 index + 1; 0 where none.
extern const uint16_t kCnsToBig5[kCnsPlanes * kCnsPlaneSize];

// Byte maps of the single-byte recoders (bytes they leave alone map to themselves).
extern const uint8_t kCp1251ToIso88595[256];
extern const uint8_t kIso88595ToCp1251[256];
extern const uint8_t kCp1250ToIso88592[256];
extern const uint8_t kIso88592ToCp1250[256];

}  // namespace zq::charset::tables

#endif
