// The argument parser every command of staticshift-cli shares. A command declares its options
// (name, kind of value and where the value goes) and how it takes positional arguments; the
// parser walks the arguments once and tells whether to run the command, print its usage or stop
// on a usage error, worded the same way for every command:
//   unknown option '--x'                      an option the command does not declare
//   --points needs a whole number >= 0        a value that is missing or not of its kind
//   the command's own messages                too few or too many positional arguments, and
//                                             values a command refuses for its own reasons
// --help or -h anywhere before "--" asks for the usage. "--" ends the options: every argument
// after it is positional, even one that starts with '-'. An option's value is the next argument,
// taken as it is even when it starts with '-'.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ss {

// What an option's value must be.
enum class ValueKind {
  kNone,    // a flag: no value
  kCount,   // a whole number >= 0
  kNumber,  // a decimal number (as the readers take it: no blanks, no "inf")
  kText,    // a file name or other text, taken as it is
};

struct Option {
  std::string name;        // "--points"; empty when the option has only a short name
  std::string short_name;  // "-o"; empty when it has none
  ValueKind kind = ValueKind::kNone;
  // What the value must be, for the usage error "NAME needs NEEDS" (NAME as it was typed) when
  // the value is missing, not of its kind or not taken.
  std::string needs;
  // Stores the value (empty for a flag), which is of kind; returns false to refuse it.
  std::function<bool(const std::string& value)> take;
  // The usage error for a refused value when it should say more than "NAME needs NEEDS".
  std::string refused;

  // The same option with a short name too, or with its own message for a refused value.
  Option Short(std::string letter) &&;
  Option IfRefused(std::string message) &&;
};

// An option called name (a long name when it starts with "--", else a short one), of kind, with
// no take yet: the start of the builders below.
Option NamedOption(std::string name, ValueKind kind, std::string needs);
// A flag that sets into to value (a bool flag sets it to true).
template <typename T>
Option FlagOption(std::string name, T& into, T value);
Option FlagOption(std::string name, bool& into);
// An option whose value is a whole number >= 0.
Option CountOption(std::string name, int& into);
// An option whose value is a number; take stores it and returns false to refuse it.
Option NumberOption(std::string name, std::string needs, std::function<bool(double)> take);
// An option whose value is text, stored as it is or handed to take.
Option TextOption(std::string name, std::string needs, std::string& into);
Option TextOption(std::string name, std::string needs,
                  std::function<bool(const std::string&)> take);

// No upper limit on the number of positional arguments.
inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// How a command takes its positional arguments.
struct Positionals {
  std::size_t min = 0;
  std::size_t max = kNoLimit;
  // The usage error when fewer than min or more than max are given.
  std::string wrong_count;
  // Takes the positional argument at index (counted from 0); returns a usage error or "".
  std::function<std::string(std::size_t index, const std::string& arg)> take;
  // Whether an argument such as "-1" or "-.5" is positional (a negative number) rather than an
  // option.
  bool negative_numbers = false;
};

// From min to max arguments (kNoLimit: any number), each handed to take.
Positionals TakePositionals(
    std::size_t min, std::size_t max, std::string wrong_count,
    std::function<std::string(std::size_t index, const std::string& arg)> take);
// No positional argument at all.
Positionals NoPositionals(std::string wrong_count);
// Exactly one, stored in into.
Positionals OnePositional(std::string& into, std::string wrong_count);

// Everything a command takes.
struct ArgSpec {
  std::vector<Option> options;
  Positionals positionals;
};

struct ParsedArgs {
  bool help = false;  // --help or -h: print the command's usage and stop
  std::string error;  // the first usage error; empty when every argument was taken
};

// Takes args (without the command name) as spec declares, through the options' and the
// positionals' take functions, and stops at the first usage error.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const ArgSpec& spec);

template <typename T>
Option FlagOption(std::string name, T& into, T value) {
  Option o = NamedOption(std::move(name), ValueKind::kNone, {});
  o.take = [&into, value](const std::string&) {
    into = value;
    return true;
  };
  return o;
}

}  // namespace ss
