// staticshift-cli correct: the whole correction of a site, as a user runs it in the window.
#include <ostream>

#include "cli/commands.h"
#include "core/numconv.h"

namespace ss {

namespace {

// Reports the state's status message as the CLI does; true when there was one.
bool Failed(const FormState& state, const std::string& file, CliEnv& env) {
  if (state.status.empty()) return false;
  env.err << file << ": " << TrimLeadingBlanks(state.status) << "\n";
  return true;
}

}  // namespace

int CmdCorrect(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli correct FILE.edi FILE.mod [--points N] [--at K]\n"
               "Loads the sounding and the model, runs \"Get MT  tensor\" and \"Get TDEM model\",\n"
               "moves the slider to N points, selects TDEM point K, runs \"Adjust !\" and prints\n"
               "the corrected EDI blocks.\n";
    return 0;
  }
  std::string edi, model;
  int points = -1, at = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--points" || a == "--at") {
      std::int32_t v = 0;
      if (i + 1 >= args.size() || !StrToInt32(args[i + 1], v) || v < 0) {
        return UsageError(env, a + " needs a whole number");
      }
      (a == "--points" ? points : at) = v;
      ++i;
    } else if (!a.empty() && a[0] == '-') {
      return UsageError(env, "unknown option '" + a + "'");
    } else if (edi.empty()) {
      edi = a;
    } else if (model.empty()) {
      model = a;
    } else {
      return UsageError(env, "too many files");
    }
  }
  if (edi.empty() || model.empty()) return UsageError(env, "correct needs FILE.edi and FILE.mod");

  FormState state;
  if (auto error = state.FileNameEdit1AcceptFileName(edi)) {
    env.err << "staticshift-cli: " << *error << "\n";
    return 1;
  }
  state.Button1Click();
  if (Failed(state, edi, env)) return 1;
  if (auto error = state.FileNameEdit3AcceptFileName(model)) {
    env.err << "staticshift-cli: " << *error << "\n";
    return 1;
  }
  state.Button5Click();
  if (Failed(state, model, env)) return 1;
  if (points >= 0) {
    state.trackbar1.SetPosition(points);
    state.TrackBar1Click();
    if (Failed(state, edi, env)) return 1;
  }
  if (at >= 0) {
    state.updown1.SetPosition(at);
    state.UpDown1Click();
  }
  state.Button2Click();
  if (Failed(state, edi, env)) return 1;
  for (const auto& line : state.memo4.lines()) env.out << line << '\n';
  return 0;
}

}  // namespace ss
