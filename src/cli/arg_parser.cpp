// The shared argument parser of staticshift-cli.
#include "cli/arg_parser.h"

#include <cstdint>

#include "core/numconv.h"

namespace ss {

namespace {

// Builds option and positional declarations and walks a command line against them. The builders
// wrap each destination in a take function, which ParseArgs calls as it meets the arguments, so
// values are stored during the walk and those taken before an error stay stored. Destinations are
// captured by reference and must outlive the parse. A request for help is looked for before
// anything is stored.
bool IsHelpOption(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// "-1", "-0.5", "-.5": a negative number rather than an option.
bool LooksNegativeNumber(const std::string& arg) {
  // Only the second character is examined, so a lone "-" is not a number, while any text starting
  // with "-." counts as one.
  return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// Checks the form before take sees the value; text and flags have no form to check.
bool IsOfKind(const std::string& value, ValueKind kind) {
  switch (kind) {
    case ValueKind::kCount: {
      std::int32_t n = 0;
      return StrToInt32(value, n) && n >= 0;
    }
    case ValueKind::kNumber: {
      double v = 0;
      return StrToDouble(value, v);
    }
    case ValueKind::kNone:
    case ValueKind::kText:
      break;
  }
  return true;
}

// The first declaration that matches wins. Empty names are skipped so that an empty argument
// cannot match an option lacking one of its names.
const Option* FindOption(const ArgSpec& spec, const std::string& arg) {
  for (const Option& o : spec.options) {
    if ((!o.name.empty() && arg == o.name) || (!o.short_name.empty() && arg == o.short_name)) {
      return &o;
    }
  }
  return nullptr;
}

}  // namespace

// Works on a temporary and moves it out, so calls can be chained onto a builder inside an option
// list.
Option Option::Short(std::string letter) && {
  short_name = std::move(letter);
  return std::move(*this);
}

Option Option::IfRefused(std::string message) && {
  refused = std::move(message);
  return std::move(*this);
}

Option NamedOption(std::string name, ValueKind kind, std::string needs) {
  Option o;
  (name.rfind("--", 0) == 0 ? o.name : o.short_name) = std::move(name);
  o.kind = kind;
  o.needs = std::move(needs);
  return o;
}

// The third argument selects the template overload, so this does not call itself.
Option FlagOption(std::string name, bool& into) {
  return FlagOption(std::move(name), into, true);
}

Option CountOption(std::string name, int& into) {
  Option o = NamedOption(std::move(name), ValueKind::kCount, "a whole number >= 0");
  o.take = [&into](const std::string& value) {
    std::int32_t n = 0;
    // Parsing into a local first leaves the destination untouched when the value is refused.
    if (!StrToInt32(value, n) || n < 0) return false;
    into = n;
    return true;
  };
  return o;
}

Option NumberOption(std::string name, std::string needs, std::function<bool(double)> take) {
  Option o = NamedOption(std::move(name), ValueKind::kNumber, std::move(needs));
  o.take = [take = std::move(take)](const std::string& value) {
    double v = 0;
    // The caller's function runs only on text that parsed, and its answer decides whether the
    // value is accepted.
    return StrToDouble(value, v) && take(v);
  };
  return o;
}

Option TextOption(std::string name, std::string needs, std::string& into) {
  Option o = NamedOption(std::move(name), ValueKind::kText, std::move(needs));
  o.take = [&into](const std::string& value) {
    into = value;
    return true;
  };
  return o;
}

Option TextOption(std::string name, std::string needs,
                  std::function<bool(const std::string&)> take) {
  Option o = NamedOption(std::move(name), ValueKind::kText, std::move(needs));
  o.take = std::move(take);
  return o;
}

Positionals TakePositionals(
    std::size_t min, std::size_t max, std::string wrong_count,
    std::function<std::string(std::size_t index, const std::string& arg)> take) {
  Positionals p;
  p.min = min;
  p.max = max;
  p.wrong_count = std::move(wrong_count);
  p.take = std::move(take);
  return p;
}

Positionals NoPositionals(std::string wrong_count) {
  return TakePositionals(0, 0, std::move(wrong_count),
                         [](std::size_t, const std::string&) { return std::string(); });
}

Positionals OnePositional(std::string& into, std::string wrong_count) {
  return TakePositionals(1, 1, std::move(wrong_count),
                         [&into](std::size_t, const std::string& arg) {
                           into = arg;
                           return std::string();
                         });
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const ArgSpec& spec) {
  ParsedArgs result;
  // Asking for the usage wins over any mistake in the other arguments.
  for (const std::string& arg : args) {
    // Arguments after "--" are positional, so a "--help" there must not ask for the usage.
    if (arg == "--") break;
    if (IsHelpOption(arg)) {
      result.help = true;
      return result;
    }
  }
  const Positionals& positionals = spec.positionals;
  std::size_t taken = 0;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument is positional, and so is a lone "-" only if the command accepts it as an
    // option value; otherwise it is looked up as an option.
    const bool is_option = !options_ended && !arg.empty() && arg[0] == '-' &&
                           !(positionals.negative_numbers && LooksNegativeNumber(arg));
    if (!is_option) {
      // Checked before the call, so take never receives an index at or above the maximum.
      if (taken == positionals.max) {
        result.error = positionals.wrong_count;
        return result;
      }
      result.error = positionals.take(taken++, arg);
      if (!result.error.empty()) return result;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (IsHelpOption(arg)) {  // after a "--" that was an option's value
      result.help = true;
      return result;
    }
    const Option* option = FindOption(spec, arg);
    if (option == nullptr) {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
    if (option->kind == ValueKind::kNone) {
      option->take(std::string());
      continue;
    }
    // The kind check comes first, so a missing or malformed value gets the general message, while
    // the option's own message is kept for well-formed values it refuses.
    if (i + 1 >= args.size() || !IsOfKind(args[i + 1], option->kind)) {
      result.error = arg + " needs " + option->needs;
      return result;
    }
    // Advancing the index here consumes the value, which keeps the loop from reading it as an
    // option or positional.
    if (!option->take(args[++i])) {
      result.error = option->refused.empty() ? arg + " needs " + option->needs : option->refused;
      return result;
    }
  }
  // Too few arguments can be known only at the end, whereas too many stop the walk at the first
  // extra one.
  if (taken < positionals.min) result.error = positionals.wrong_count;
  return result;
}

}  // namespace ss
