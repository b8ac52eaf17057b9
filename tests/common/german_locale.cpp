/*
 * Builds a decimal-comma locale once per process and switches the process to it for the life of a
 * ScopedGermanLocale. The constructor saves the current locale, gets the folder from
 * GermanLocalePath, sets LOCPATH and only then calls setlocale, which looks there for the name.
 * Failures are reported to the running test and leave ok() false.
 */
#include "common/german_locale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/temp_dir.h"

namespace ss::testing {

namespace {

// Runs localedef into dir; the message that stops it otherwise.
std::string BuildLocale(const std::filesystem::path& dir) {
  const std::string out = (dir / kGermanLocale).string();
  // -c writes the locale despite warnings about the sources, which newer glibc versions give.
  const char* argv[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return "cannot run localedef";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    return "localedef is not installed (package libc-bin)";
  }
  // The built file decides, not the exit status, because localedef may report warnings with a
  // nonzero status and still write the locale.
  if (!std::filesystem::exists(std::filesystem::path(out) / "LC_NUMERIC")) {
    return "localedef did not build " + out +
           " (are the locale sources of package locales "
           "installed, /usr/share/i18n/locales/de_DE?)";
  }
  return "";
}

}  // namespace

std::string GermanLocalePath() {
  static const std::unique_ptr<TempDir> dir = std::make_unique<TempDir>("locale");
  // Must follow dir, which it uses. The message is kept, so later calls fail their tests again
  // without another localedef run.
  static const std::string error = BuildLocale(dir->dir());
  if (!error.empty()) {
    ADD_FAILURE() << "cannot build the German locale: " << error;
    return "";
  }
  return dir->dir().string();
}

ScopedGermanLocale::ScopedGermanLocale() {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that old points to.
  saved_ = old ? old : "C";
  const std::string path = GermanLocalePath();
  if (path.empty()) return;
  ::setenv("LOCPATH", path.c_str(), 1);
  if (std::setlocale(LC_ALL, kGermanLocale) == nullptr) {
    ADD_FAILURE() << "the German locale built into " << path << " does not load";
    return;
  }
  ok_ = *std::localeconv()->decimal_point == ',';
  EXPECT_TRUE(ok_) << "the German locale's decimal point is not a comma";
}

ScopedGermanLocale::~ScopedGermanLocale() {
  std::setlocale(LC_ALL, saved_.c_str());
}

}  // namespace ss::testing
