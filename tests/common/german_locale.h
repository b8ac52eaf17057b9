// A locale with a decimal comma (German, de_DE.UTF-8), built for the tests with localedef into a
// temporary folder given as LOCPATH, so that the tests of locale independence run on any machine
// with the C library's tools and Debian's locale sources (package locales), whatever locales it
// has installed.
#pragma once

#include <string>

namespace ss::testing {

inline constexpr const char* kGermanLocale = "de_DE.UTF-8";

// The folder to give as LOCPATH, which holds kGermanLocale; built at the first call and kept
// until the process ends. A locale that cannot be built fails the test and gives "".
std::string GermanLocalePath();

// The whole process in the German locale (every category, as a program that calls
// setlocale(LC_ALL, "") under LANG=de_DE.UTF-8 is) for the life of the object, then back in the
// locale it had. ok() tells whether the switch took (a failure is already reported).
class ScopedGermanLocale {
 public:
  ScopedGermanLocale();
  ~ScopedGermanLocale();
  ScopedGermanLocale(const ScopedGermanLocale&) = delete;
  ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace ss::testing
