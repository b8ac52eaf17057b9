// The pieces every command of staticshift-cli shares.
#include "cli/common.h"

#include <ostream>

#include "cli/commands.h"
#include "core/number_text.h"
#include "io/edi/edi_tidy.h"
#include "io/fixed_texts.h"
#include "io/model_reader.h"
#include "io/safe_write.h"
#include "io/tem/tem_words.h"

namespace ss {

std::string Format17(double v) {
  return GeneralText(v, 17);
}

// The comparison is exact, so a path such as ./- is an ordinary file and remains a way to write a
// file whose name is a single hyphen.
bool IsStandardOutput(const std::string& path) {
  return path == "-" || path == "/dev/stdout";
}

std::optional<std::string> WriteOutput(CliEnv& env, const std::string& path, const TextLines& lines,
                                       bool force, const std::vector<std::string>& inputs) {
  // Only a real file uses force and inputs. Standard output has nothing to overwrite, so both are
  // ignored on the path below.
  if (!IsStandardOutput(path)) return WriteFileSafely(path, lines, force, inputs);
  for (const auto& line : lines) env.out << line << '\n';
  return std::nullopt;  // standard output is checked when the command ends
}

void ReportError(CliEnv& env, const std::string& message) {
  env.err << "staticshift-cli: " << message << "\n";
}

std::string CommandLineWords(std::string_view message) {
  std::string text(Unpadded(message));
  auto ends = [&text](std::string_view end) {
    // The size is compared first because an ending longer than the text would make the subtraction
    // below wrap around, and compare would then throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // The hints depend on the message ending in the reader's fixed text, so words added after that
  // text would lose the hint. A message with neither ending comes back with only its padding
  // removed.
  if (ends(kIsLayeredModel)) return text + ": use --model";
  if (ends(kChooseOneStation)) return text + " with --tem-station";
  return text;
}

void ReportFileMessage(std::ostream& err, const std::string& file, const std::string& message) {
  err << file << ": " << CommandLineWords(message) << "\n";
}

int UsageError(CliEnv& env, const std::string& message) {
  // An empty message prints the usage alone. The fixed return value lets a command end with the
  // result of this call.
  if (!message.empty()) ReportError(env, message);
  env.err << ProgramUsage();
  return 2;
}

std::vector<Option> TidyOptions(TidyMode& mode) {
  return {FlagOption("--tidy", mode, TidyMode::kAlways),
          FlagOption("--no-tidy", mode, TidyMode::kNever)};
}

std::shared_ptr<const TextLines> LoadEdiForCli(const std::string& path, bool tidy, CliEnv& env,
                                               TidyRows rows, std::optional<TidyRecord>* record) {
  TextLines lines;
  if (auto error = LoadTextFile(path, lines, kMaxInputBytes, true)) {
    ReportError(env, *error);
    return nullptr;
  }
  // Without a tidy the text is handed over as loaded: no report line is printed and record keeps
  // whatever the caller had in it.
  if (!tidy) return std::make_shared<const TextLines>(std::move(lines));
  TidiedEdi tidied;
  if (auto error = TidyEdi(lines, tidied, rows)) {
    ReportFileMessage(env.err, path, *error);
    return nullptr;
  }
  env.err << tidied.report << "\n";
  // The record is taken while tidied is still whole, because the next line moves its lines away.
  if (record) *record = RecordOfTidy(tidied);
  return std::make_shared<const TextLines>(std::move(tidied.lines));
}

namespace {

// Why a sounding the reader took is of no use: no frequency was read (NFREQ= of 0 or below), or
// it took a placeholder for data. Nothing when it is fine.
std::optional<std::string> NothingRead(const Sounding& sounding) {
  // The count is tested before placeholders, since a sounding without rows has no data to judge.
  // NFREQ=0 gives "NFREQ= says 0: no frequency was read".
  if (sounding.nfreq <= 0) {
    return "NFREQ= says " + std::to_string(sounding.nfreq) + ": no frequency was read";
  }
  return PlaceholderReadAsData(sounding);
}

}  // namespace

bool ReadSoundingForCli(const std::string& path, TidyMode mode, CliEnv& env,
                        Placeholders placeholders, Sounding& out) {
  // Tidy has to agree with the reader about incomplete rows. A reader that marks gaps as unknown
  // can use a row with some components, while one that refuses gaps needs complete rows.
  const TidyRows rows =
      placeholders == Placeholders::kMarkUnknown ? TidyRows::kAnyComponent : TidyRows::kComplete;
  std::optional<TidyRecord> record;  // what a tidy changed, for the corrected file
  // In the automatic mode this call does not tidy, so text is the file as loaded and record stays
  // empty until the branch below fills it.
  std::shared_ptr<const TextLines> text =
      LoadEdiForCli(path, mode == TidyMode::kAlways, env, rows, &record);
  if (!text) return false;
  out.path = path;
  if (mode == TidyMode::kAuto) {
    // The reader as it is first; the text is tidied and read again when the reader refuses it
    // or took a placeholder for data.
    const std::optional<std::string> first = ReadSounding(text, placeholders, out);
    // A refusal by the reader takes precedence, and out is examined only after a read that
    // succeeded.
    const std::optional<std::string> reason = first ? first : NothingRead(out);
    if (!reason) return true;
    TidiedEdi tidied;
    if (auto error = TidyEdi(*text, tidied, rows)) {
      // An empty text gets the same message from both: say it once.
      if (*reason != *error) ReportFileMessage(env.err, path, *reason);
      ReportFileMessage(env.err, path, *error);
      return false;
    }
    env.err << path << ": tidied first (" << Unpadded(*reason) << "): " << tidied.report << "\n";
    // This takes the place of the record LoadEdiForCli would have made, and again comes before the
    // lines are moved out.
    record = RecordOfTidy(tidied);
    text = std::make_shared<const TextLines>(std::move(tidied.lines));
  }
  // For --tidy and --no-tidy this is the only read. The automatic mode arrives here only with
  // tidied text, and a failure now is final because nothing tidies a second time.
  const std::optional<std::string> error = ReadSounding(text, placeholders, out);
  out.path = path;
  out.tidied = record;
  // NothingRead has a message for every count of 0 or below, so dereferencing its result here
  // cannot meet an empty optional.
  if (!error && out.nfreq <= 0) {
    ReportFileMessage(env.err, path, *NothingRead(out));
    return false;
  }
  if (!error) return true;
  ReportFileMessage(env.err, path, *error);
  // Only this mode gets the hint, because in the other two the text has already been tidied by the
  // time the reader refuses it.
  if (mode == TidyMode::kNever) {
    env.err << "hint: without --no-tidy, a standard EDI file is rewritten into the layout this "
               "reader takes\n";
  }
  return false;
}

bool ReadModelForCli(const std::string& path, CliEnv& env, LayeredModel& out) {
  TextLines lines;
  if (auto error = LoadTextFile(path, lines, kMaxInputBytes, true)) {
    ReportError(env, *error);
    return false;
  }
  if (auto error = ReadLayeredModel(lines, out)) {
    ReportFileMessage(env.err, path, *error);
    return false;
  }
  // Parsing and the check of the values are separate steps, so out may already hold a model when
  // this returns false. Callers must go by the return value.
  if (auto error = CheckLayeredModel(out)) {
    ReportFileMessage(env.err, path, *error);
    return false;
  }
  return true;
}

}  // namespace ss
