// The time and host look-up wrappers. Expected times are worked out by hand for fixed zones;
// look-ups use only "localhost", numeric addresses and names under ".invalid".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "charset/charset.h"

namespace {

// Checks the conversions between 32-bit times, calendar records and text, then host look-ups that
// write into storage owned by the caller. TZ is process-wide and stays set until the next UseZone,
// so tests whose result depends on the zone call it first. Outputs are often filled with a marker
// beforehand, which proves that the wrapper wrote them, on failure as well.
void UseZone(const char *tz) {
  setenv("TZ", tz, 1);
  // Makes the C library read TZ again; localtime_r is not required to do so by itself.
  tzset();
}

// Takes calendar values, so year 2038 is stored as 138 and January as 0. The weekday stays 0
// (Sunday), and a test that prints it must set it.
struct tm Tm(int year, int mon, int mday, int hour, int min, int sec) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = mday;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_isdst = 0;
  return t;
}

bool IsZero(const struct tm &t) {
  struct tm zero {};
  // Compares the whole record, including fields a C library may add beyond the standard ones, so a
  // partly cleared record does not pass.
  return std::memcmp(&t, &zero, sizeof t) == 0;
}

// -1 is both a valid value and the mark for "out of range". Even -2, which fits 32 bits, becomes
// -1. The return value and the output agree, and the output pointer may be null.
TEST(Time32, ClampKeepsOnlyMinusOneToInt32Max) {
  const struct {
    long long value;
    int32_t clamped;
  } cases[] = {{2147483647LL, 2147483647},
               {2147483648LL, -1},
               {-1, -1},
               {-2, -1},
               {0, 0},
               {LLONG_MIN, -1},
               {LLONG_MAX, -1}};
  for (const auto &c : cases) {
    int32_t out = 12345;
    EXPECT_EQ(ClampTime32(&out, static_cast<time_t>(c.value)), c.clamped) << c.value;
    EXPECT_EQ(out, c.clamped);
    EXPECT_EQ(ClampTime32(nullptr, static_cast<time_t>(c.value)), c.clamped);
  }
}

// The reading direction accepts the full signed range, unlike ClampTime32: INT32_MIN gives a date
// in 1901.
TEST(Time32, GmTimeOfTheRangesEnds) {
  const struct {
    int32_t value;
    int year, mon, mday, hour, min, sec, wday;
  } cases[] = {{0, 1970, 1, 1, 0, 0, 0, 4},
               {INT32_MAX, 2038, 1, 19, 3, 14, 7, 2},
               {INT32_MIN, 1901, 12, 13, 20, 45, 52, 5}};
  for (const auto &c : cases) {
    struct tm t;
    ASSERT_EQ(GmTime32(&c.value, &t), &t);
    EXPECT_EQ(t.tm_year + 1900, c.year);
    EXPECT_EQ(t.tm_mon + 1, c.mon);
    EXPECT_EQ(t.tm_mday, c.mday);
    EXPECT_EQ(t.tm_hour, c.hour);
    EXPECT_EQ(t.tm_min, c.min);
    EXPECT_EQ(t.tm_sec, c.sec);
    EXPECT_EQ(t.tm_wday, c.wday);
  }
}

TEST(Time32, LocalTimeFollowsTheZone) {
  // POSIX gives the offset as what must be added to local time to reach UTC, so the minus sign
  // means east and time 0 reads 02:00.
  UseZone("XYZ-2");  // two hours east of UTC, no summer time
  const int32_t zero = 0;
  struct tm t;
  ASSERT_EQ(LocalTime32(&zero, &t), &t);
  EXPECT_EQ(t.tm_hour, 2);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_year, 70);
}

// Every 32-bit value converts, so a missing value stands for one the C library cannot convert.
TEST(Time32, FailedConversionLeavesAZeroRecord) {
  struct tm t;
  std::memset(&t, 0x5a, sizeof t);
  EXPECT_EQ(LocalTime32(nullptr, &t), nullptr);
  EXPECT_TRUE(IsZero(t));
  std::memset(&t, 0x5a, sizeof t);
  EXPECT_EQ(GmTime32(nullptr, &t), nullptr);
  EXPECT_TRUE(IsZero(t));
  const int32_t zero = 0;
  EXPECT_EQ(LocalTime32(&zero, nullptr), nullptr);
}

// One second before 1970 is truly -1; two seconds before is -2 and is clamped to the same value,
// so -1 alone does not tell an error from a time.
TEST(Time32, MakeTimeClampsOutsideTheRange) {
  UseZone("UTC0");
  const struct {
    struct tm tm;
    int32_t value;
  } cases[] = {{Tm(1970, 1, 1, 0, 0, 0), 0},       {Tm(2038, 1, 19, 3, 14, 7), INT32_MAX},
               {Tm(2038, 1, 19, 3, 14, 8), -1},    {Tm(1969, 12, 31, 23, 59, 59), -1},
               {Tm(1969, 12, 31, 23, 59, 58), -1}, {Tm(2001, 9, 9, 1, 46, 40), 1000000000}};
  // Copies each case, because cases is const and mktime normalises the record it is given.
  for (auto c : cases) {
    int32_t out = 7;
    EXPECT_EQ(MakeTime32(&out, &c.tm), c.value);
    EXPECT_EQ(out, c.value);
    EXPECT_EQ(MakeTime32(nullptr, &c.tm), c.value);
  }
  int32_t out = 7;
  EXPECT_EQ(MakeTime32(&out, nullptr), -1);
  EXPECT_EQ(out, -1);
}

TEST(Time32, CurrentTime) {
  const time_t before = time(nullptr);
  int32_t out = 0;
  const int32_t now = Time32(&out);
  EXPECT_EQ(out, now);
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 5);
  EXPECT_GE(Time32(nullptr), now);
  // Neither starting value is a valid answer, so a field left unwritten fails the range checks.
  TimeVal32 tv{-5, -5};
  ASSERT_EQ(TimeOfDay32(&tv), 0);
  EXPECT_GE(tv.seconds, now);
  EXPECT_LE(tv.seconds, now + 5);
  EXPECT_GE(tv.microseconds, 0);
  EXPECT_LT(tv.microseconds, 1000000);
  EXPECT_EQ(TimeOfDay32(nullptr), -1);
}

TEST(TimeText, AscTimeAndCTime) {
  // 24 characters, the newline and the terminator make exactly 26 bytes.
  char out[26];
  std::memset(out, 'x', sizeof out);
  struct tm t = Tm(2038, 1, 19, 3, 14, 7);
  // Tm leaves the weekday at 0, which would print "Sun"; the text uses the field as given.
  t.tm_wday = 2;
  ASSERT_EQ(AscTimeText(&t, out), out);
  EXPECT_STREQ(out, "Tue Jan 19 03:14:07 2038\n");

  UseZone("UTC0");
  const int32_t zero = 0;
  std::memset(out, 'x', sizeof out);
  ASSERT_EQ(CTime32Text(&zero, out), out);
  EXPECT_STREQ(out, "Thu Jan  1 00:00:00 1970\n");
  UseZone("XYZ-2");
  ASSERT_EQ(CTime32Text(&zero, out), out);
  EXPECT_STREQ(out, "Thu Jan  1 02:00:00 1970\n");
}

// A text that would not fit 26 bytes is refused and the output left empty.
TEST(TimeText, TooLongOrMissingTimeGivesAnEmptyOutput) {
  char out[32];
  std::memset(out, 'x', sizeof out);
  // A five-digit year needs 27 bytes. The array here has 32, so the refusal comes from the fixed
  // limit of 26.
  struct tm t = Tm(10000, 1, 1, 0, 0, 0);
  EXPECT_EQ(AscTimeText(&t, out), nullptr);
  EXPECT_EQ(out[0], '\0');
  // Only the first byte is written on failure; the rest of the buffer keeps its contents.
  EXPECT_EQ(out[1], 'x');
  out[0] = 'x';
  EXPECT_EQ(AscTimeText(nullptr, out), nullptr);
  EXPECT_EQ(out[0], '\0');
  out[0] = 'x';
  EXPECT_EQ(CTime32Text(nullptr, out), nullptr);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(AscTimeText(&t, nullptr), nullptr);
}

// Gives "" for a null entry, another address family or an empty list, so a failed look-up shows as
// a text mismatch, not a crash.
std::string FirstAddress(const hostent *h) {
  char text[INET_ADDRSTRLEN] = "";
  if (h != nullptr && h->h_addrtype == AF_INET && h->h_addr_list[0] != nullptr) {
    inet_ntop(AF_INET, h->h_addr_list[0], text, sizeof text);
  }
  return text;
}

TEST(HostLookup, ByName) {
  const struct {
    const char *name;
    const char *address;
  } cases[] = {{"localhost", "127.0.0.1"}, {"127.0.0.1", "127.0.0.1"}, {"10.1.2.3", "10.1.2.3"}};
  for (const auto &c : cases) {
    hostent entry;
    char buffer[1024];
    // Success must store 0; the odd start value shows that it was written.
    int error = -7;
    hostent *h = HostByName(c.name, &entry, buffer, sizeof buffer, &error);
    ASSERT_EQ(h, &entry) << c.name;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(FirstAddress(h), c.address);
  }
}

TEST(HostLookup, ByNameFailures) {
  hostent entry;
  char buffer[1024];
  int error = 0;
  EXPECT_EQ(HostByName("no-such-host.invalid", &entry, buffer, sizeof buffer, &error), nullptr);
  EXPECT_NE(error, 0);
  // The buffer cannot hold the entry's texts and address list.
  char tiny[4];
  error = 0;
  EXPECT_EQ(HostByName("localhost", &entry, tiny, sizeof tiny, &error), nullptr);
  EXPECT_EQ(error, NETDB_INTERNAL);
  // NETDB_INTERNAL sends the caller on to errno, where ERANGE means that a larger buffer may help.
  // errno is read before any further look-up can change it.
  EXPECT_EQ(errno, ERANGE);
  error = 0;
  EXPECT_EQ(HostByName(nullptr, &entry, buffer, sizeof buffer, &error), nullptr);
  EXPECT_EQ(error, NETDB_INTERNAL);
  EXPECT_EQ(HostByName("localhost", &entry, buffer, sizeof buffer, nullptr), &entry);
}

TEST(HostLookup, ByAddress) {
  in_addr loopback;
  ASSERT_EQ(inet_pton(AF_INET, "127.0.0.1", &loopback), 1);
  hostent entry;
  char buffer[1024];
  int error = -7;
  hostent *h =
      HostByAddress(&loopback, sizeof loopback, AF_INET, &entry, buffer, sizeof buffer, &error);
  ASSERT_EQ(h, &entry);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(FirstAddress(h), "127.0.0.1");
  // Only a non-empty name is required, since the name for the loopback address depends on the
  // machine's host configuration.
  ASSERT_NE(h->h_name, nullptr);
  EXPECT_NE(h->h_name[0], '\0');
  EXPECT_EQ(HostByAddress(nullptr, 4, AF_INET, &entry, buffer, sizeof buffer, &error), nullptr);
  EXPECT_EQ(error, NETDB_INTERNAL);
}

TEST(HostLookup, AddressText) {
  // The text lives in a buffer of the C library that the next call may overwrite, so it is
  // compared before the next look-up.
  const char *text = HostAddressText("localhost");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "127.0.0.1");
  text = HostAddressText("192.0.2.17");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "192.0.2.17");
  EXPECT_EQ(HostAddressText(nullptr), nullptr);
  EXPECT_EQ(HostAddressText("::1"), nullptr);  // an address, but not IPv4
  EXPECT_EQ(HostAddressText("no-such-host.invalid"), nullptr);
}

}  // namespace
