// The date and time text parser: each variant is one way of reading a person's date text with
// ICU; the drivers run lists of them. Every ICU object belongs to one driver call and dies with it.
#include "charset/datetime_icu.h"
#include "charset/datetime_parser.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ucnv.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace zq::charset {
namespace {

using icu::Calendar;
using icu::DateFormat;
using icu::SimpleDateFormat;
using icu::UnicodeString;
using Style = DateFormat::EStyle;

constexpr Style kNone = DateFormat::kNone;
constexpr Style kFull = DateFormat::kFull;
constexpr Style kLong = DateFormat::kLong;
constexpr Style kMedium = DateFormat::kMedium;
constexpr Style kShort = DateFormat::kShort;

// Either half may be kNone, which leaves that part out: {kShort, kNone} asks ICU for a date alone.
struct StylePair {
  Style date;
  Style time;
};

// Styles of the style variants 3 to 25; 15 to 18 are not style variants.
constexpr std::array<StylePair, 23> kVariantStyles = {{
    {kFull, kLong},   {kFull, kMedium},   {kFull, kShort},    // 3 to 5
    {kLong, kLong},   {kLong, kMedium},   {kLong, kShort},    // 6 to 8
    {kMedium, kLong}, {kMedium, kMedium}, {kMedium, kShort},  // 9 to 11
    {kShort, kLong},  {kShort, kMedium},  {kShort, kShort},   // 12 to 14
    {kNone, kNone},   {kNone, kNone},     {kNone, kNone},     // 15 to 17
    {kNone, kNone},                                           // 18
    {kFull, kNone},   {kLong, kNone},     {kMedium, kNone},   // 19 to 21
    {kShort, kNone},                                          // 22
    {kNone, kLong},   {kNone, kMedium},   {kNone, kShort},    // 23 to 25
}};

// Ordered from most to least detailed. Variants 29 to 32 pick their date style as
// kAllStyles[variant - 29], so the order is part of their meaning: 31 reads index 2, kMedium.
constexpr std::array<Style, 4> kAllStyles = {kFull, kLong, kMedium, kShort};
constexpr std::array<Style, 3> kClockTimeStyles = {kLong, kMedium, kShort};
// The date list of variant 33: with no date part, ClockExchange makes one pass and tries at most
// three time-only patterns.
constexpr std::array<Style, 1> kNoDateStyle = {kNone};

// Byte 0x3F is stored in the Korean pattern as it stands; the second Chinese pattern is stored as
// Big5 bytes, so it is converted from Big5 whatever ICU's default converter is.
constexpr char16_t kKoreanPattern1[] = u"yyyy-MM-dd a h:mm:ss";
constexpr char16_t kKoreanPattern2[] = u"yyyy'?' MM'?' dd'?' EEEE a h:mm:ss";
constexpr char16_t kChinesePattern1[] = u"yyyy/MM/dd tt hh:mm";
// The array has no terminating zero, so its reader passes sizeof as the length.
constexpr unsigned char kChinesePattern2Big5[32] = {
    0x79, 0x79, 0x79, 0x79, 0x27, 0xAA, 0x7E, 0x27, 0x4D, 0x4D, 0x27, 0xF1, 0x64, 0x27, 0x64, 0x64,
    0x27, 0xF1, 0x54, 0x27, 0x20, 0x74, 0x74, 0x20, 0x68, 0x68, 0x3A, 0x6D, 0x6D, 0x3A, 0x73, 0x73};

// The calendar keyword makes ICU build the Japanese era calendar whatever locale the caller named;
// NewCalendar uses it for the attempts of variant 15.
constexpr char kJapaneseCalendarLocale[] = "ja@calendar=japanese";

// The largest seconds value handed to the C library (far beyond any date ICU produces); keeps the
// conversion of the double defined.
constexpr double kMaxSeconds = 4.0e15;

UnicodeString U(const char16_t *s) {
  return UnicodeString(s);
}

// Replaces every occurrence, and case counts: turning h into H makes hh into HH and leaves mm and
// MM alone.
void Replace(UnicodeString &s, const char16_t *from, const char16_t *to) {
  s.findAndReplace(U(from), U(to));
}

bool Contains(const UnicodeString &s, const char16_t *what) {
  return s.indexOf(U(what)) >= 0;
}

// CLDR puts U+202F (narrow no-break space) before the day period; the blank rewrites below were
// made for a plain blank there.
void PlainBlanks(UnicodeString &s) {
  Replace(s, u"\u202F", u" ");
}

// Country and keywords are ignored, so zh_TW and zh_CN both match Chinese.
bool SameLanguage(const icu::Locale &a, const icu::Locale &b) {
  return std::strcmp(a.getLanguage(), b.getLanguage()) == 0;
}

// Every byte a decimal digit; the empty text qualifies.
bool AllDigits(const char *text) {
  for (const char *p = text; *p != '\0'; ++p) {
    // The cast keeps bytes from 0x80 up within the range isdigit accepts where char is signed.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// The digits as a signed 32-bit number; false when they do not fit.
bool DigitsValue(const char *text, int32_t &out) {
  if (!AllDigits(text)) return false;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  // Digits alone carry no sign, so only the upper bound is tested: 2147483647 passes, 2147483648
  // does not.
  if (errno == ERANGE || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The converter of the process charset: its MIME name, with an iso-8859 name replaced by its
// Windows counterpart; a charset without a MIME name uses its descriptor's converter.
std::string ProcessConverterName() {
  const CharsetNumber number = ProcessCharsetNumber();
  // Must hold the 22 bytes CharsetNumberToXmlName may write as well as the 13 that
  // WindowsCharsetForIso works on.
  char name[32] = {};
  CharsetNumberToXmlName(name, number);
  if (name[0] != '\0') {
    WindowsCharsetForIso(name);
    return name;
  }
  const char *converter = CharsetDescriptorOf(number)->converterName;
  // The empty name tells CharsToUnicodeString that there is no converter, and it then yields the
  // empty text.
  return converter != nullptr ? converter : "";
}

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// What one call builds; everything is released with it.
class Call {
 public:
  // Keeps a reference to the context and its locale, so the context must outlive the call. The
  // pattern is copied. The context's text must not be null, because Digits reads it directly;
  // ParseDateTimeVariant checks that first.
  Call(ParseContext &context, const UnicodeString &pattern, bool japaneseCalendar, struct tm *tmOut,
       double *millisOut, const char *patternText)
      : context_(context),
        text_(context.text()),
        localeName_(context.localeName()),
        pattern_(pattern),
        japanese_(japaneseCalendar),
        tmOut_(tmOut),
        millisOut_(millisOut),
        patternText_(patternText),
        locale_(context.locale()) {}

  bool Run(uint32_t variant);

 private:
  bool SetUp();
  // True when a delegated attempt read the text (the call then ends at once).
  bool RunVariant(uint32_t variant);
  bool Finish();

  // Tries another pattern or variant as a nested call with its own status, value and calendar but
  // the same context and outputs. The default, variant 0, delegates nothing further, so nesting
  // ends: the deepest chain is 15, then one of 3 to 14, then 0.
  bool Delegate(const UnicodeString &pattern, uint32_t variant = 0, bool japanese = false) {
    return ParseDateTimeVariant(context_, pattern, variant, japanese, tmOut_, millisOut_,
                                patternText_);
  }

  // The call's one format; the previous one is released first.
  void Adopt(std::unique_ptr<DateFormat> format) {
    format_.reset();
    format_ = std::move(format);
  }
  void UsePattern(const UnicodeString &pattern);
  void FormatAttempt();
  std::unique_ptr<SimpleDateFormat> StyleFormat(StylePair styles);
  bool StylePattern(StylePair styles, UnicodeString &out);

  bool StyleRetry(StylePair styles);
  bool ClockExchange(std::span<const Style> dateStyles);
  bool SeparatorExchange();
  bool Italian();
  bool Era(Style dateStyle);
  void Digits(uint32_t variant);

  ParseContext &context_;
  const char *text_;
  const char *localeName_;
  UnicodeString pattern_;
  bool japanese_;
  struct tm *tmOut_;
  double *millisOut_;
  const char *patternText_;

  const icu::Locale &locale_;
  const UnicodeString *utext_ = nullptr;
  // Shared by every ICU step of this call. ICU functions do nothing once it holds a failure, so a
  // call gets one real attempt, and loops over several patterns go through Delegate to start each
  // with a new status.
  UErrorCode status_ = U_ZERO_ERROR;
  // Stays kNotParsed until an attempt assigns it; Finish turns it into the result.
  double value_ = kNotParsed;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<DateFormat> format_;
};

bool Call::SetUp() {
  utext_ = &context_.UnicodeText();
  calendar_ = context_.NewCalendar(japanese_, status_);
  if (!calendar_) return false;
  // Each attempt starts from a zeroed tm and Finish fills it only on success, so a failed attempt
  // leaves zeros rather than fields of an earlier one.
  if (tmOut_ != nullptr) std::memset(tmOut_, 0, sizeof *tmOut_);
  return true;
}

bool Call::Run(uint32_t variant) {
  if (!SetUp()) return false;
  // A delegated success has already written the outputs. Running Finish here would judge this
  // call's own value_, which may still be kNotParsed, and report failure.
  if (RunVariant(variant)) return true;
  return Finish();
}

void Call::UsePattern(const UnicodeString &pattern) {
  format_.reset();
  // ICU's operator new gives null instead of throwing.
  std::unique_ptr<DateFormat> format(new SimpleDateFormat(pattern, locale_, status_));
  // value_ is still kNotParsed here, so Finish reports the attempt as failed.
  if (!format) return;
  Adopt(std::move(format));
  FormatAttempt();
}

// The format parses on its own copy of the call's calendar (kind, zone, leniency).
void Call::FormatAttempt() {
  format_->setCalendar(*calendar_);
  // On a text it cannot read, ICU returns 0.0 and sets status_ to a failure, which is what tells
  // it apart from a text that really names 1970-01-01 00:00 UTC.
  value_ = format_->parse(*utext_, status_);
}

std::unique_ptr<SimpleDateFormat> Call::StyleFormat(StylePair styles) {
  format_.reset();
  std::unique_ptr<DateFormat> format(
      DateFormat::createDateTimeInstance(styles.date, styles.time, locale_));
  // Only SimpleDateFormat can give its pattern. If the cast fails, the smart pointer still frees
  // whatever ICU returned; if it succeeds, release() hands the object over so that it has one
  // owner.
  auto *simple = dynamic_cast<SimpleDateFormat *>(format.get());
  if (simple == nullptr) return nullptr;
  format.release();
  return std::unique_ptr<SimpleDateFormat>(simple);
}

// A style format's pattern depends on the locale and the styles alone (handing a format another
// calendar changes its symbols, not its pattern), so one reading serves the whole driver call.
bool Call::StylePattern(StylePair styles, UnicodeString &out) {
  // The cache has three answers: a null pointer when the pair was not yet read, a pointer with
  // created false when ICU gave no usable format, and a pointer with created true when the pattern
  // can be used.
  bool created = false;
  if (const UnicodeString *known = context_.StylePattern(styles.date, styles.time, &created)) {
    format_.reset();
    if (!created) return false;
    out = *known;
    return true;
  }
  std::unique_ptr<SimpleDateFormat> format = StyleFormat(styles);
  if (!format) {
    // The failure is stored too, so later variants that need this pair do not ask ICU again.
    context_.StoreStylePattern(styles.date, styles.time, false, UnicodeString());
    return false;
  }
  format->setCalendar(*calendar_);
  format->toPattern(out);
  context_.StoreStylePattern(styles.date, styles.time, true, out);
  return true;
}

bool Call::StyleRetry(StylePair styles) {
  // The cached pattern is not enough here, since the format itself does the first parse; the
  // pattern it yields is stored for the exchange variants that run later.
  std::unique_ptr<SimpleDateFormat> format = StyleFormat(styles);
  if (!format) return false;
  format->setCalendar(*calendar_);
  UnicodeString pattern;
  format->toPattern(pattern);
  // Stored before the rewrites below, because the other variants must start from the locale's own
  // pattern.
  context_.StoreStylePattern(styles.date, styles.time, true, pattern);
  format->setLenient(true);
  Adopt(std::move(format));
  FormatAttempt();
  // Any other value is left for Finish to accept. A true 0.0 is not lost either: if the retry
  // fails, this returns false and Finish still accepts 0.0, as status_ holds no failure.
  if (value_ != 0.0) return false;
  // 0.0 is also what a failed parse gives: try the pattern with its blanks tightened.
  format_.reset();
  PlainBlanks(pattern);
  pattern.trim();
  Replace(pattern, u"  ", u" ");
  // Lets the day period follow the time without a blank: "h:mm a" becomes "h:mma", for text such
  // as 3:15PM.
  Replace(pattern, u" a", u"a");
  return Delegate(pattern);
}

// Reads a time written with the other clock than the locale's. For each date style it rewrites up
// to three patterns and delegates them, stopping at the first that parses; variant 16 thus tries
// at most twelve.
bool Call::ClockExchange(std::span<const Style> dateStyles) {
  UnicodeString shortTime;
  if (!StylePattern({kNone, kShort}, shortTime)) return false;
  // The day-period letter in the short time pattern marks a twelve-hour locale; this decides the
  // direction of the rewrite for all the patterns below.
  const bool twelveHour = Contains(shortTime, u"a");
  for (Style date : dateStyles) {
    for (Style time : kClockTimeStyles) {
      UnicodeString pattern;
      if (!StylePattern({date, time}, pattern)) continue;
      PlainBlanks(pattern);
      if (twelveHour) {
        // "h:mm:ss a" becomes "H:mm:ss " here, and the trim below drops the blank that the removed
        // day period leaves.
        Replace(pattern, u"h", u"H");
        Replace(pattern, u"a", u"");
      } else {
        Replace(pattern, u"H", u"h");
        // The day period goes right after the last clock field, ahead of a zone: "HH:mm:ss z"
        // becomes "hh:mm:ss a z". A pattern without seconds takes it after the minutes: "HH:mm"
        // becomes "hh:mm a".
        if (Contains(pattern, u"ss")) {
          Replace(pattern, u"ss", u"ss a");
        } else {
          Replace(pattern, u"mm", u"mm a");
        }
      }
      Replace(pattern, u"  ", u" ");
      pattern.trim();
      if (Delegate(pattern)) return true;
    }
  }
  return false;
}

// Reads short dates typed with another separator than the locale's. For "M/d/yy" it tries the
// patterns with "-" and then with ".", each with the four time styles.
bool Call::SeparatorExchange() {
  static constexpr std::array<const char16_t *, 3> kSeparators = {u"/", u"-", u"."};
  UnicodeString shortDate;
  if (!StylePattern({kShort, kNone}, shortDate)) return false;
  const char16_t *separator = nullptr;
  // The first match in the order of kSeparators wins when a pattern holds several of them.
  for (const char16_t *s : kSeparators) {
    if (Contains(shortDate, s)) {
      separator = s;
      break;
    }
  }
  if (separator == nullptr) return false;
  for (const char16_t *replacement : kSeparators) {
    for (Style time : kAllStyles) {
      UnicodeString pattern;
      if (!StylePattern({kShort, time}, pattern)) continue;
      UnicodeString changed = pattern;
      Replace(changed, separator, replacement);
      // Skips the round where the replacement is the separator itself; those patterns belong to
      // variants 12 to 14.
      if (changed == pattern) continue;
      if (Delegate(changed)) return true;
    }
  }
  return false;
}

bool Call::Italian() {
  // The caller's name decides, not the ICU locale it names.
  if (localeName_ == nullptr || *localeName_ == '\0') return false;
  if (std::strcmp(localeName_, "it") != 0 && CharsetStrStr(localeName_, "it_") == nullptr)
    return false;
  for (Style date : kAllStyles) {
    for (Style time : kAllStyles) {
      UnicodeString pattern;
      if (!StylePattern({date, time}, pattern)) continue;
      // Accepts times written with dots: "HH:mm:ss" becomes "HH.mm.ss", which reads 14.30.00.
      Replace(pattern, u":", u".");
      if (Delegate(pattern)) return true;
    }
  }
  return false;
}

bool Call::Era(Style dateStyle) {
  UnicodeString pattern;
  if (!StylePattern({dateStyle, kNone}, pattern)) return false;
  // Puts the era designator after the date, so "d MMM y" becomes "d MMM y G" and can read a year
  // followed by its era.
  pattern.append(U(u" G"));
  return Delegate(pattern);
}

// Reads a bare number, as seconds since 1970 for variant 28 and as a Julian day for 34. Text with
// anything but digits, or above INT32_MAX, leaves value_ at kNotParsed.
void Call::Digits(uint32_t variant) {
  int32_t number = 0;
  if (!DigitsValue(text_, number)) return;
  if (variant == 28) {
    // The product is computed in double, so large values do not overflow: 86400 gives 86400000.0,
    // one day after the epoch.
    value_ = number * 1000.0;
    if (value_ < 0.0) value_ = 0.0;
    return;
  }
  // The calendar turns the day into an instant in the call's zone. Day 2440588 is 1970-01-01; days
  // that come out before the epoch are turned into kNotParsed below.
  calendar_->set(UCAL_JULIAN_DAY, number);
  value_ = calendar_->getTime(status_);
  if (value_ < 0.0) value_ = kNotParsed;
}

// A false return does not mean failure: the variants that parse directly leave their result in
// value_ and status_ for Finish. True means that a nested call has already delivered the result.
bool Call::RunVariant(uint32_t variant) {
  switch (variant) {
    case 0:
      UsePattern(pattern_);
      return false;
    case 1:
      if (patternText_ != nullptr && *patternText_ != '\0') {
        UnicodeString pattern;
        CharsToUnicodeString(pattern, patternText_);
        UsePattern(pattern);
      }
      return false;
    case 15:
      if (!SameLanguage(locale_, icu::Locale::getJapanese())) return false;
      // Repeats the twelve styles that have both date and time on the Japanese calendar.
      for (uint32_t v = 3; v <= 14; ++v) {
        if (Delegate(pattern_, v, true)) return true;
      }
      return false;
    case 16:
      return ClockExchange(kAllStyles);
    case 17:
      return SeparatorExchange();
    case 18:
      return Italian();
    case 26:
      if (!SameLanguage(locale_, icu::Locale::getKorean())) return false;
      return Delegate(U(kKoreanPattern1)) || Delegate(U(kKoreanPattern2));
    case 27:
      if (!SameLanguage(locale_, icu::Locale::getChinese())) return false;
      return Delegate(U(kChinesePattern1)) ||
             Delegate(UnicodeString(reinterpret_cast<const char *>(kChinesePattern2Big5),
                                    sizeof kChinesePattern2Big5, "Big5"));
    case 28:
    case 34:
      Digits(variant);
      return false;
    case 29:
    case 30:
    case 31:
    case 32:
      return Era(kAllStyles[variant - 29]);
    case 33:
      return ClockExchange(kNoDateStyle);
    default:
      // The table starts at variant 3, so 19 reads index 16, {kFull, kNone}. Numbers 15 to 18 have
      // their own cases above and never reach their placeholder entries.
      if (variant >= 3 && variant <= 25) return StyleRetry(kVariantStyles[variant - 3]);
      return false;  // 2 and unknown numbers parse nothing
  }
}

// Judges the attempt and writes the outputs. Milliseconds may be negative, for dates before 1970;
// a caller that asks for a tm gets only instants from the epoch on.
bool Call::Finish() {
  format_.reset();
  calendar_.reset();
  if (U_FAILURE(status_)) return false;
  if (value_ == kNotParsed) return false;
  if (millisOut_ != nullptr) *millisOut_ = value_;
  if (tmOut_ != nullptr) {
    // Written as a negation so that a NaN, which fails every comparison, is rejected as well.
    if (!(value_ >= 0.0)) return false;
    // Whole seconds, the fraction dropped: 1999 ms gives 1.
    double seconds = std::trunc(value_ / 1000.0);
    if (seconds > kMaxSeconds) return false;
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    // The fields are in the C library's local zone, whatever zone the text was read in.
    if (localtime_r(&t, &local) == nullptr) return false;
    *tmOut_ = local;
  }
  return true;
}

}  // namespace

ParseContext::ParseContext(const char *text, const char *localeName, const char *zoneId)
    : text_(text), localeName_(localeName), zoneId_(zoneId), locale_(CallLocale(localeName)) {}

const UnicodeString &ParseContext::UnicodeText() {
  // A flag rather than a test for empty text, so a conversion that yields nothing is not repeated
  // for each variant.
  if (!textConverted_) {
    CharsToUnicodeString(utext_, text_);
    textConverted_ = true;
  }
  return utext_;
}

// Builds each kind of calendar once per context and hands out clones, so a change made by one
// attempt, such as the Julian day set in Digits, does not reach the next.
std::unique_ptr<Calendar> ParseContext::NewCalendar(bool japanese, UErrorCode &status) {
  Calendars &slot = calendars_[japanese ? 1 : 0];
  if (!slot.built) {
    // Set before the work, so a failed creation is remembered with its status and not tried again.
    slot.built = true;
    if (!zone_) zone_ = CallZone(zoneId_);
    icu::Locale calendarLocale =
        japanese ? icu::Locale::createFromName(kJapaneseCalendarLocale) : locale_;
    slot.calendar.reset(Calendar::createInstance(calendarLocale, slot.status));
    if (slot.calendar) {
      // Lenient calendars roll over values out of range: 32 January is read as 1 February.
      slot.calendar->setLenient(true);
      // adoptTimeZone takes ownership, so the calendar gets a clone and zone_ stays for the other
      // slot.
      slot.calendar->adoptTimeZone(zone_->clone());
    }
  }
  status = slot.status;
  if (!slot.calendar) return nullptr;
  return std::unique_ptr<Calendar>(slot.calendar->clone());
}

size_t ParseContext::StyleIndex(int date, int time) {
  // Styles run from kNone (-1) to kShort (3).
  return static_cast<size_t>((date + 1) * 5 + (time + 1));
}

// Null means the pair was never stored; *created is set only when the result is not null.
const UnicodeString *ParseContext::StylePattern(int date, int time, bool *created) const {
  const Pattern &slot = patterns_[StyleIndex(date, time)];
  if (!slot.read) return nullptr;
  *created = slot.created;
  return &slot.pattern;
}

void ParseContext::StoreStylePattern(int date, int time, bool created,
                                     const UnicodeString &pattern) {
  Pattern &slot = patterns_[StyleIndex(date, time)];
  slot.read = true;
  slot.created = created;
  slot.pattern = pattern;
}

icu::Locale CallLocale(const char *localeName) {
  if (localeName == nullptr || *localeName == '\0') return icu::Locale::getDefault();
  return icu::Locale::createFromName(localeName);
}

// A null or empty id means ICU's default zone, and so does an id that CreateZone finds unknown.
std::unique_ptr<icu::TimeZone> CallZone(const char *zoneId) {
  if (zoneId == nullptr || *zoneId == '\0') {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
  }
  return CreateZone(UnicodeString(zoneId));
}

std::unique_ptr<icu::TimeZone> CreateZone(const UnicodeString &id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  if (zone) {
    UnicodeString got;
    zone->getID(got);
    // An id that comes back unchanged is accepted at once, even when it is the id of the unknown
    // zone itself.
    if (got == id || got == U(u"Custom")) return zone;
    // ICU gives the unknown zone for an id it does not know, and a normalised id for a custom
    // offset it does know (GMT+5:30 reads GMT+05:30): only the first falls back.
    UnicodeString unknown;
    icu::TimeZone::getUnknown().getID(unknown);
    if (got != unknown) return zone;
  }
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

// Converts from the process charset. The output is emptied first, so each early return leaves the
// empty text.
void CharsToUnicodeString(UnicodeString &out, const char *text) {
  out.remove();
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  const std::string name = ProcessConverterName();
  if (name.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !converter) return;
  const size_t minSize = static_cast<size_t>(ucnv_getMinCharSize(converter.get()));
  // Bounds the length so that the buffer size still fits the int32_t capacity that ICU takes.
  if (length >= static_cast<size_t>(INT32_MAX) / 4) return;
  std::vector<UChar> buffer((length + 1) * minSize);
  // Two rounds are enough: on overflow ICU returns the full length needed, and the second buffer
  // is made to that size plus the terminator.
  for (int round = 0; round < 2; ++round) {
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter.get());
    int32_t produced = ucnv_toUChars(converter.get(), buffer.data(),
                                     static_cast<int32_t>(buffer.size()), text, -1, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // A byte can stand for more than one UTF-16 unit in a few charsets.
      buffer.resize(static_cast<size_t>(produced) + 1);
      continue;
    }
    if (U_SUCCESS(status)) out.setTo(buffer.data(), produced);
    return;
  }
}

void PrintUnicodeString(const UnicodeString &s) {
  UErrorCode status = U_ZERO_ERROR;
  // With no buffer ICU only counts the bytes needed and reports an overflow, so the status must be
  // reset before the real extraction.
  int32_t needed = s.extract(nullptr, 0, nullptr, status);
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  status = U_ZERO_ERROR;
  s.extract(buffer.data(), static_cast<int32_t>(buffer.size()), nullptr, status);
  if (U_FAILURE(status)) return;
  std::printf("%s", buffer.data());
}

// Builds a context for this one variant; callers that try several should share a context, which
// keeps the converted text, calendars and style patterns.
bool ParseDateTimeVariant(const char *text, const char *localeName, const char *zoneId,
                          const UnicodeString &pattern, uint32_t variant, bool japaneseCalendar,
                          struct tm *tmOut, double *millisOut, const char *patternText) {
  if (text == nullptr) return false;
  ParseContext context(text, localeName, zoneId);
  return ParseDateTimeVariant(context, pattern, variant, japaneseCalendar, tmOut, millisOut,
                              patternText);
}

bool ParseDateTimeVariant(ParseContext &context, const UnicodeString &pattern, uint32_t variant,
                          bool japaneseCalendar, struct tm *tmOut, double *millisOut,
                          const char *patternText) {
  if (context.text() == nullptr) return false;
  Call call(context, pattern, japaneseCalendar, tmOut, millisOut, patternText);
  return call.Run(variant);
}

}  // namespace zq::charset

extern "C" {

bool ParseDateTimeVariant(const char *text, const char *localeName, const char *zoneId,
                          const icu::UnicodeString &pattern, uint32_t variant,
                          bool japaneseCalendar, struct tm *tmOut, double *millisOut,
                          const char *patternText) {
  return zq::charset::ParseDateTimeVariant(text, localeName, zoneId, pattern, variant,
                                           japaneseCalendar, tmOut, millisOut, patternText);
}

icu::TimeZone *CreateZone(const icu::UnicodeString &id) {
  // Ownership passes to the caller, who must delete the zone.
  return zq::charset::CreateZone(id).release();
}

void CharsToUnicodeString(icu::UnicodeString &out, const char *text) {
  zq::charset::CharsToUnicodeString(out, text);
}

}  // extern "C"
