// The date parser against ICU used directly on the same texts: one explicit pattern (with fresh
// ICU objects per text, as the parser builds them, and with a format kept across texts), and the
// longest driver path (bare seconds, read by the last variant) against strtoll and localtime_r.
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "charset/charset.h"
#include "charset/datetime_parser.h"

namespace {

// Five loops work on constant texts: three parse kText with kPattern, two turn kSeconds into a
// broken-down time. Each hands its result to DoNotOptimize so the work is not dropped.
// BM_ParseVariant0 serves in two ratios, once against each ICU loop. main fixes the process time
// zone before any loop runs.
constexpr char kText[] = "2009-05-12 13:45:10";
constexpr char16_t kPattern[] = u"yyyy-MM-dd HH:mm:ss";
constexpr char kSeconds[] = "1234567890";

// The pattern string is built once, outside the timing. As UTC, kText is 1242135910000
// milliseconds after the epoch.
void BM_ParseVariant0(benchmark::State &state) {
  const icu::UnicodeString pattern(kPattern);
  for (auto _ : state) {
    double millis = 0;
    bool ok = zq::charset::ParseDateTimeVariant(kText, "en_US", "UTC", pattern, 0, false, nullptr,
                                                &millis, nullptr);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(millis);
  }
}

double IcuParse(icu::SimpleDateFormat &format, const icu::UnicodeString &text) {
  UErrorCode status = U_ZERO_ERROR;
  return format.parse(text, status);
}

void BM_IcuFresh(benchmark::State &state) {
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale("en_US");
    // createInstance takes ownership of the zone, so only the calendar needs an owner here.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")), locale, status));
    icu::SimpleDateFormat format(icu::UnicodeString(kPattern), locale, status);
    // setCalendar stores a copy and leaves the unique_ptr its calendar; adoptCalendar would take
    // the pointer and lead to a double delete.
    format.setCalendar(*calendar);
    benchmark::DoNotOptimize(IcuParse(format, icu::UnicodeString::fromUTF8(kText)));
  }
}

void BM_IcuCached(benchmark::State &state) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString(kPattern), icu::Locale("en_US"), status);
  // The format takes ownership of the zone. Only the text conversion and the parse remain in the
  // loop.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
  for (auto _ : state) {
    benchmark::DoNotOptimize(IcuParse(format, icu::UnicodeString::fromUTF8(kText)));
  }
}

void BM_TextToTmSeconds(benchmark::State &state) {
  for (auto _ : state) {
    struct tm tm {};
    benchmark::DoNotOptimize(TextToTm(kSeconds, &tm));
  }
}

void BM_StrtollLocaltime(benchmark::State &state) {
  for (auto _ : state) {
    // In UTC, 1234567890 is 2009-02-13 23:31:30.
    time_t t = static_cast<time_t>(std::strtoll(kSeconds, nullptr, 10));
    struct tm tm {};
    benchmark::DoNotOptimize(localtime_r(&t, &tm));
  }
}

BENCHMARK(BM_ParseVariant0);
BENCHMARK(BM_IcuFresh);
BENCHMARK(BM_IcuCached);
BENCHMARK(BM_TextToTmSeconds);
BENCHMARK(BM_StrtollLocaltime);

}  // namespace

int main(int argc, char **argv) {
  // localtime_r need not read TZ itself, so tzset must follow setenv for the new zone to count.
  setenv("TZ", "UTC", 1);
  tzset();
  return zq::bench::RunWithRatios(argc, argv,
                                  {{"BM_ParseVariant0", "BM_IcuFresh"},
                                   {"BM_ParseVariant0", "BM_IcuCached"},
                                   {"BM_TextToTmSeconds", "BM_StrtollLocaltime"}});
}
