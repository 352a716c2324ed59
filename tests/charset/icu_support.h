// Independent references for the charset tests: ICU's converters used directly.
#ifndef ZQ_TESTS_CHARSET_ICU_SUPPORT_H
#define ZQ_TESTS_CHARSET_ICU_SUPPORT_H

#include <unicode/ucnv.h>

#include <string>

namespace zq::test {

// Converts bytes with ICU from one converter to another; "!" when ICU reports an error. With
// strict, unmappable or invalid input is an error instead of being substituted.
inline std::string IcuConvert(const std::string &in, const char *from, const char *to,
                              bool strict = false) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter *f = ucnv_open(from, &err);
  UConverter *t = ucnv_open(to, &err);
  if (strict && U_SUCCESS(err)) {
    ucnv_setToUCallBack(f, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(t, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  }
  std::string out(in.size() * 8 + 16, '\0');
  char *target = out.data();
  const char *source = in.data();
  if (U_SUCCESS(err)) {
    ucnv_convertEx(t, f, &target, out.data() + out.size(), &source, in.data() + in.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &err);
  }
  ucnv_close(f);
  ucnv_close(t);
  if (U_FAILURE(err)) return "!";
  out.resize(size_t(target - out.data()));
  return out;
}

}  // namespace zq::test

#endif
