// staticshift-cli as a process against bad inputs and faults of the system: each row runs the
// program and checks its exit code, that its message names the file and the reason, and that
// nothing is lost or half-written (inputs unchanged, no temporary file left, no output where the
// run failed).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

// Filled in by Wait. A normal end with status 2 gives exited true, code 2, signal 0; an end by
// SIGKILL gives exited false, code -1, signal 9. A test that compares code with an expected exit
// status therefore also fails when the program was killed.
struct Result {
  bool exited = false;
  int code = -1;    // exit code when exited
  int signal = 0;   // the signal that ended it otherwise
  std::string out;  // standard output, when captured
  std::string err;
};

// Starts the program with args; standard output goes to stdout_path (captured when empty),
// standard input is /dev/null. Returns its pid; the caller waits.
pid_t Start(const std::vector<std::string>& args, const std::string& out_file,
            const std::string& err_file, const std::string& stdout_path = "") {
  // Owns the argument strings until execv. The argv pointers made in the child point into these
  // strings, so the vector must not grow or be changed once they are taken.
  std::vector<std::string> all = {STATICSHIFT_CLI_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    // As a user's shell starts it, whatever this test's parent ignores (a background job's
    // SIGINT, say): the tests that interrupt it rely on that.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    const int in = ::open("/dev/null", O_RDONLY);
    // A given stdout_path takes the place of out_file, so Result::out then does not hold what the
    // program printed. O_TRUNC lets one fixture run the program several times with the same
    // capture names, without an earlier run's text showing up in a later result.
    const int out = ::open((stdout_path.empty() ? out_file : stdout_path).c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 127 differs from the codes 0, 1 and 2 that the tests expect, so a child that could not be
    // set up shows as a wrong exit code. _exit is used because exit would run the exit handlers
    // and flush the stream buffers that the child copied from the test process.
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // execv wants pointers to writable characters with a null pointer after the last one. It
    // returns only when it fails, so the _exit after it is the path for a program that cannot be
    // started.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Reached in the parent alone: the child has either become the program or left through _exit.
  return pid;
}

// Blocks until the process has ended and reaps it. The two capture files are read after that,
// because before it they could still be growing.
Result Wait(pid_t pid, const std::string& out_file, const std::string& err_file) {
  Result r;
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status);
  // WEXITSTATUS has a meaning only after a normal exit, so a process ended by a signal gets -1,
  // which no row expects.
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = ReadFileBytes(out_file);
  r.err = ReadFileBytes(err_file);
  return r;
}

// The files a run may see: the bundled site and model, and whatever a row adds.
class Fixture {
 public:
  // Works on copies of the bundled files, so a run that damages its input harms only this
  // fixture's folder. The paths of the copies are kept in site and model for use as arguments.
  Fixture() {
    site = dir.WriteBytes("site.edi", ReadFileBytes(testing::SiteEdiPath()));
    model = dir.WriteBytes("site.mod", ReadFileBytes(testing::SiteModelPath()));
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    return dir.WriteBytes(name, bytes);
  }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  // Every regular file under the folder with its bytes; symbolic links by their target.
  std::map<std::string, std::string> Files() const {
    // A snapshot for comparing before and after a run. Keys are paths relative to the folder, such
    // as "b/site.edi". Folders get no entry of their own, so an empty folder that a run makes does
    // not show here; a test that cares about folders has to ask for them by name.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.dir())) {
      const std::string name = fs::relative(e.path(), dir.dir()).string();
      // Must come before the test for a regular file, which follows links: a link to a file would
      // otherwise be recorded with its target's bytes, and replacing the link by a plain copy
      // would go unnoticed.
      if (e.is_symlink()) {
        files[name] = "-> " + fs::read_symlink(e.path()).string();
      } else if (e.is_regular_file()) {
        files[name] = ReadFileBytes(e.path());
      } else if (e.is_fifo()) {
        // Recorded without being opened, since opening a FIFO for reading blocks until something
        // opens it for writing.
        files[name] = "(fifo)";
      }
    }
    return files;
  }

  TempDir dir;
  TempDir scratch{"scratch"};  // captured output, outside the folder the run sees
  std::string site, model;
};

Result RunCliProcess(const Fixture& f, const std::vector<std::string>& args,
                     const std::string& stdout_path = "") {
  // The same two names serve each call on a fixture, so the text of one run has to be taken from
  // its Result before the next run overwrites the files.
  const std::string out = f.scratch.Path("out"), err = f.scratch.Path("err");
  return Wait(Start(args, out, err, stdout_path), out, err);
}

// The sample with its frequency block's last value replaced, or any text changed.
std::string SampleWith(const std::string& from, const std::string& to) {
  std::string t = ReadFileBytes(testing::SiteEdiPath());
  // Only the first occurrence is changed: "NFREQ= 40" with "NFREQ= 41" alters the count and leaves
  // the 40 values in place. When the text is not found the sample comes back unaltered, and a row
  // that expects an error then fails because the program accepts the file.
  const auto at = t.find(from);
  if (at != std::string::npos) t.replace(at, from.size(), to);
  return t;
}

// What a row expects.
struct Expect {
  // The two trailing lists are easy to mix up: {0, {}, {"o.edi"}} says that o.edi is made by the
  // run, {0, {}, {}, {"o.edi"}} that it existed and is replaced. out_empty is not a parameter; a
  // row's setup sets it.
  Expect(int c, std::vector<std::string> err, std::vector<std::string> made = {},
         std::vector<std::string> replaced = {})
      : code(c), err_has(std::move(err)), created(std::move(made)), changed(std::move(replaced)) {}
  int code = 1;
  std::vector<std::string> err_has;  // each must be in stderr ("" entries ignored)
  // Names are relative to the fixture's folder, as Fixture::Files gives them. A new file that is
  // not listed counts as left behind.
  std::vector<std::string> created;  // files the run makes (they must be complete EDI files)
  // A listed file must be a complete EDI file after the run, so a missing or half-written
  // replacement is a failure.
  std::vector<std::string> changed;  // files the run may replace
  bool out_empty = false;            // nothing on standard output
};

// One case of the table. The setup function runs once the row's fixture exists and gets a copy of
// expect to add to, because the paths that a message must name are not known when the table is
// built.
struct Row {
  std::string name;
  // Makes the row's files and returns the arguments; may set stdout_path.
  std::function<std::vector<std::string>(Fixture&, std::string& stdout_path, Expect& e)> setup;
  Expect expect;
};

// Whether the program has its plotting module beside it (a build with Qt).
bool CanDrawPictures() {
  // Looks for the module in the program's own folder. The tests that need pictures skip themselves
  // when it is not there.
  return fs::exists(fs::path(STATICSHIFT_CLI_BINARY).parent_path() / "staticshift-plot.so");
}

bool CompleteEdi(const std::string& bytes) {
  // rfind with position 0 tests the start of the text alone. The size test keeps size() - 5 from
  // wrapping around on short input: the empty string already fails the first test, and ">HEAD" by
  // itself passes both but fails the comparison with the ending. A file cut short anywhere loses
  // its ending, which is what the tests look for.
  return bytes.rfind(">HEAD", 0) == 0 && bytes.size() >= 5 &&
         bytes.compare(bytes.size() - 5, 5, ">END\n") == 0;
}

// Rows that use only the program's arguments and files.
std::vector<Row> Rows() {
  using S = std::string;
  // Turns a list of words into a setup function. The placeholders are resolved when the row runs,
  // since the fixture's paths do not exist yet while the table is built; for the same reason the
  // list is captured by value.
  auto args = [](std::vector<S> a) {
    return [a](Fixture& f, S&, Expect&) {
      std::vector<S> out;
      for (const S& s : a) {
        if (s == "SITE") {
          out.push_back(f.site);
        } else if (s == "MODEL") {
          out.push_back(f.model);
        } else if (s.rfind("F:", 0) == 0) {
          // "F:o.edi" becomes the path of o.edi in the fixture's folder, and a bare "F:" stands
          // for the folder itself. The file need not exist, which is how rows name missing inputs
          // and new outputs.
          out.push_back(f.Path(s.substr(2)));
        } else {
          out.push_back(s);
        }
      }
      return out;
    };
  };
  // curves on a file with these bytes: fails naming the file with the reason.
  auto curves_of = [](S bytes, std::vector<S> reasons, int code = 1) {
    return Row{"",
               [bytes](Fixture& f, S&, Expect& e) {
                 const S path = f.Write("bad.edi", bytes);
                 // The message has to contain the full path as well as the reasons given by the
                 // row. It can be added only here, where the path is known.
                 e.err_has.push_back(path);
                 return std::vector<S>{"curves", path};
               },
               Expect{code, reasons}};
  };
  auto correct_with_model = [](S model, std::vector<S> reasons) {
    return Row{"",
               [model](Fixture& f, S&, Expect& e) {
                 const S path = f.Write("bad.mod", model);
                 e.err_has.push_back(path);
                 // A model that is refused must leave standard output empty as well. Since o.edi
                 // is not listed as created, an output file after such a run also fails the row.
                 e.out_empty = true;
                 return std::vector<S>{"correct", f.site, "--model", path, "-o", f.Path("o.edi")};
               },
               Expect{1, reasons}};
  };
  // The helpers above return rows with an empty name; this fills it in, so that a failure can be
  // told by its row.
  auto named = [](S name, Row r) {
    r.name = std::move(name);
    return r;
  };
  std::string binary(512, '\0');
  // 37 is odd and so shares no factor with 256: the bytes run 0, 37, 74, 111, 148, 185, 222, 3 and
  // so on, and take each of the 256 values once before they repeat. The 512 bytes thus hold each
  // value twice, zero bytes and control characters among them.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37) % 256);
  const S sample = ReadFileBytes(testing::SiteEdiPath());
  // The two bytes are the little-endian byte order mark. Each character of the sample's first 2000
  // is then followed by a zero byte, which is how ASCII text looks in UTF-16.
  std::string utf16 = "\xFF\xFE";
  for (char c : sample.substr(0, 2000)) utf16 += S{c, '\0'};
  // Builds an EDI file with n frequencies in which the headings and the number of values agree.
  // With n = 151 the count is then the one thing left for the program to refuse.
  auto many = [](int n) {
    S t = ">HEAD\n>=MTSECT\nNFREQ= " + std::to_string(n) + "\n>FREQ //" + std::to_string(n) + "\n";
    for (int k = 0; k < 14; ++k) {
      static const char* const names[14] = {"FREQ",    "ZROT", "ZXXR",    "ZXXI",   "ZXX.VAR",
                                            "ZXYR",    "ZXYI", "ZXY.VAR", "ZYXR",   "ZYXI",
                                            "ZYX.VAR", "ZYYR", "ZYYI",    "ZYY.VAR"};
      // The heading of the first block, >FREQ, is already in the opening text, so k = 0 adds
      // values only.
      if (k > 0) t += std::string(">") + names[k] + "\n";
      // The frequencies fall from 1000.000000 through 500.000000 and 333.333333 to 6.622517 for n
      // = 151: all positive and distinct after to_string has cut them to six decimals. The other
      // blocks hold 1.000000 throughout.
      for (int i = 0; i < n; ++i) t += " " + std::to_string(k == 0 ? 1000.0 / (i + 1) : 1.0);
      t += "\n";
    }
    return t + ">END\n";
  };

  // The code in a row matters as much as the text. Code 2 goes with a command line that is refused
  // as such, 1 with a file, value or system call that fails the run: "--at -1" gives 2, while
  // "--at 999" gives 1 with a message that names the range for this model.
  std::vector<Row> rows = {
      // Bad EDI input.
      named("empty EDI file", curves_of("", {"(no EDI file is loaded ?)"})),
      named("binary EDI file", curves_of(binary, {"not a text file"})),
      named("truncated EDI file",
            curves_of(sample.substr(0, sample.size() / 2), {"Cannot tidy", "holds"})),
      named("UTF-16 with BOM", curves_of(utf16, {"not a text file"})),
      named("NaN impedance: the row is tidied away",
            curves_of(SampleWith(" 1.000000E+03", " NaN"), {"tidied first"}, 0)),
      named("Inf impedance word", curves_of(SampleWith("ZXYR ROT=ZROT //40\n", "ZXYR ROT=ZROT //40\n Inf"),
                                            {"Cannot tidy"})),
      named("1e400 word", curves_of(SampleWith(" 1.000000E+03", " 1e400"), {"is not a number"})),
      named("NFREQ 0", curves_of(SampleWith("NFREQ= 40", "NFREQ= 0"),
                                 {"no frequency was read", "Cannot tidy", "no frequencies"})),
      named("NFREQ 151", curves_of(many(151), {"more than the 150 this program reads"})),
      named("NFREQ 2^31", curves_of(SampleWith("NFREQ= 40", "NFREQ= 2147483648"),
                                    {"is not a number of frequencies"})),
      named("NFREQ -5", curves_of(SampleWith("NFREQ= 40", "NFREQ= -5"),
                                  {"no frequency was read", "no frequencies"})),
      named("a block shorter than NFREQ", curves_of(SampleWith("NFREQ= 40", "NFREQ= 41"),
                                                    {"holds 40 values, but NFREQ= says 41"})),
      named("a 5 MB line", curves_of(S(5 << 20, '7'), {"Cannot tidy"})),
      named("CR line ends read as lines",
            Row{"", [](Fixture& f, S&, Expect&) {
                  S t = ReadFileBytes(testing::SiteEdiPath());
                  // Each line feed becomes a single carriage return, so the file has no line feed
                  // left; a reader that splits at line feeds alone would see one long line.
                  for (char& c : t) c = c == '\n' ? '\r' : c;
                  return std::vector<S>{"curves", f.Write("cr.edi", t)};
                },
                Expect{0, {}}}),
      named("a directory as EDI file", Row{"", args({"curves", "F:"}),
                                           Expect{1, {"it is a directory"}}}),
      named("a missing EDI file",
            Row{"", args({"curves", "F:none.edi"}), Expect{1, {"none.edi", "No such file"}}}),
      named("a device as EDI file",
            Row{"", args({"curves", "/dev/zero"}), Expect{1, {"/dev/zero", "not a regular file"}}}),
      named("a FIFO as EDI file",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // Nothing ever opens this FIFO for writing. A program that simply opened it to
                  // read would block, and the test would wait for it without end, so the file type
                  // has to be found out first.
                  const S fifo = f.Path("pipe.edi");
                  ::mkfifo(fifo.c_str(), 0600);
                  return std::vector<S>{"curves", fifo};
                },
                Expect{1, {"pipe.edi", "not a regular file"}}}),
      named("an EDI file over 64 MB",
            Row{"", [](Fixture& f, S&, Expect&) {
                  const S big = f.Path("big.edi");
                  // resize_file needs an existing file, hence the empty one made first.
                  std::ofstream(big).close();
                  // 64 MB is taken as 64 << 20 = 67108864 bytes, and the file is one byte longer,
                  // the smallest size over the limit. Growing a file this way usually takes no
                  // disk blocks, but the two snapshots still read it in full.
                  fs::resize_file(big, (64u << 20) + 1);
                  return std::vector<S>{"curves", big};
                },
                Expect{1, {"big.edi", "larger than 64 MB"}}}),

      // Bad models.
      named("resistivity 0", correct_with_model("0 100\n10 9999\n", {"resistivity of layer 1"})),
      named("negative resistivity",
            correct_with_model("100 50\n-3 9999\n", {"resistivity of layer 2"})),
      named("thickness 0", correct_with_model("100 0\n10 9999\n", {"thickness of layer 1"})),
      named("negative thickness",
            correct_with_model("100 -50000\n3 9999\n", {"thickness of layer 1"})),
      named("empty model", correct_with_model("", {"(no TDEM model is loaded?)."})),
      named("binary model", correct_with_model(binary, {"not a text file"})),
      named("NaN in the model", correct_with_model("NaN 100\n10 9999\n", {"Error reading TDEM model"})),
      named("1e400 in the model",
            correct_with_model("1e400 100\n10 9999\n", {"Error reading TDEM model"})),
      named("a missing model",
            Row{"", args({"correct", "SITE", "--model", "F:none.mod", "-o", "F:o.edi"}),
                Expect{1, {"none.mod", "No such file"}}}),

      // TEMIX and forward.
      named("empty TEMIX", Row{"", [](Fixture& f, S&, Expect& e) {
                                 const S p = f.Write("t.tem", "");
                                 e.err_has.push_back(p);
                                 return std::vector<S>{"temix", p};
                               },
                               Expect{1, {"(no TEMIX file is loaded?)."}}}),
      named("binary TEMIX", Row{"", [binary](Fixture& f, S&, Expect& e) {
                                  const S p = f.Write("t.tem", binary);
                                  // The path and the exit code carry this row. Its only listed
                                  // reason is the empty string, which is found in any text.
                                  e.err_has.push_back(p);
                                  return std::vector<S>{"temix", p};
                                },
                                Expect{1, {""}}}),
      named("forward at period 0", Row{"", args({"forward", "MODEL", "0"}), Expect{1, {"period 1 is 0: periods must be positive"}}}),
      named("forward at period NaN", Row{"", args({"forward", "MODEL", "NaN"}), Expect{2, {"NaN"}}}),

      // Outputs.
      named("an output folder that is missing",
            Row{"", args({"correct", "SITE", "-o", "F:no/such/o.edi"}),
                Expect{1, {"no/such", "No such file or directory"}}}),
      named("output equal to the input",
            Row{"", args({"correct", "SITE", "-o", "SITE", "--force"}),
                Expect{1, {"refusing to overwrite the input file"}}}),
      named("output over the model", Row{"", args({"correct", "SITE", "--model", "MODEL", "-o",
                                                   "MODEL", "--force"}),
                                         Expect{1, {"refusing to overwrite the input file"}}}),
      named("output over an existing file without --force",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // The file is in neither list of the expectation, so its bytes must be the same
                  // after the refusal.
                  const S o = f.Write("o.edi", "kept\n");
                  return std::vector<S>{"correct", f.site, "-o", o};
                },
                Expect{1, {"o.edi exists (use --force to replace it)"}}}),
      named("output over an existing file with --force",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // This text is not a complete EDI file. The check on replaced files therefore
                  // fails unless the run has really put a corrected file in its place.
                  const S o = f.Write("o.edi", "replaced\n");
                  return std::vector<S>{"correct", f.site, "-o", o, "--force"};
                },
                Expect{0, {}, {}, {"o.edi"}}}),
      named("output to /dev/null with --force",
            Row{"", args({"correct", "SITE", "-o", "/dev/null", "--force"}), Expect{0, {}}}),
      named("output to /dev/null without --force",
            Row{"", args({"correct", "SITE", "-o", "/dev/null"}), Expect{0, {}}}),
      named("output to /dev/full",
            Row{"", args({"correct", "SITE", "-o", "/dev/full", "--force"}),
                Expect{1, {"/dev/full", "No space left on device"}}}),
      named("output over a symbolic link",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // Both ends are watched: the snapshot holds the link as "-> " and its target,
                  // and target.edi with its own bytes. Writing through the link would change the
                  // second, replacing the link would change the first.
                  fs::create_symlink(f.Write("target.edi", "kept\n"), f.Path("link.edi"));
                  return std::vector<S>{"correct", f.site, "-o", f.Path("link.edi"), "--force"};
                },
                Expect{1, {"link.edi is a symbolic link"}}}),
      named("output over a folder",
            Row{"", [](Fixture& f, S&, Expect&) {
                  return std::vector<S>{"correct", f.site, "-o", f.dir.MakeDir("o.edi"),
                                        "--force"};
                },
                Expect{1, {"o.edi is a directory"}}}),
      named("a 130-character output name",
            Row{"", [](Fixture& f, S&, Expect& e) {
                  // 126 characters and the 4 of ".edi" make 130.
                  const S name = S(126, 'n') + ".edi";
                  e.created.push_back(name);
                  return std::vector<S>{"correct", f.site, "-o", f.Path(name)};
                },
                Expect{0, {}}}),
      named("a 255-character output name",
            Row{"", [](Fixture& f, S&, Expect& e) {
                  // 251 + 4 = 255 characters, the longest file name that common Linux file systems
                  // take. A temporary name formed by adding to the output name would be too long
                  // here, so the row shows that the program's way of writing copes with the limit.
                  const S name = S(251, 'n') + ".edi";
                  e.created.push_back(name);
                  return std::vector<S>{"correct", f.site, "-o", f.Path(name)};
                },
                Expect{0, {}}}),
      named("two sites for one output",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // The second site lies in another folder but has the same file name, so with -d
                  // both would end up as out/site.edi.
                  const S other = f.dir.MakeDir("b") + "/site.edi";
                  testing::WriteFileBytes(other, ReadFileBytes(f.site));
                  return std::vector<S>{"correct", f.site, other, "-d", f.dir.MakeDir("out")};
                },
                Expect{2, {"would both write"}}}),
      named("the same site twice", Row{"", args({"correct", "SITE", "SITE", "-d", "F:"}),
                                       Expect{2, {"is given twice"}}}),

      // Standard output that cannot be written.
      named("curves into /dev/full", Row{"", [](Fixture& f, S& out, Expect&) {
                                           // The parameter refers to the test's stdout_path, which
                                           // Start opens as standard output. /dev/full can be
                                           // opened like a file, but writes to it fail with "No
                                           // space left on device"; with buffered output that may
                                           // come to light only at the last flush, so the program
                                           // has to check that too.
                                           out = "/dev/full";
                                           return std::vector<S>{"curves", f.site};
                                         },
                                         Expect{1, {"cannot write standard output",
                                                    "No space left on device"}}}),
      named("tidy into /dev/full", Row{"", [](Fixture& f, S& out, Expect&) {
                                         out = "/dev/full";
                                         return std::vector<S>{"tidy", f.site};
                                       },
                                       Expect{1, {"cannot write standard output"}}}),
      named("correct into /dev/full", Row{"", [](Fixture& f, S& out, Expect&) {
                                            out = "/dev/full";
                                            return std::vector<S>{"correct", f.site};
                                          },
                                          Expect{1, {"cannot write standard output"}}}),
      named("forward-check into /dev/full", Row{"", [](Fixture&, S& out, Expect&) {
                                                  out = "/dev/full";
                                                  return std::vector<S>{"forward-check"};
                                                },
                                                Expect{1, {"cannot write standard output"}}}),
      named("forward into /dev/full", Row{"", [](Fixture& f, S& out, Expect&) {
                                            out = "/dev/full";
                                            return std::vector<S>{"forward", f.model, "1"};
                                          },
                                          Expect{1, {"cannot write standard output"}}}),
      named("temix into /dev/full", Row{"", [](Fixture& f, S& out, Expect&) {
                                          out = "/dev/full";
                                          // The data must be good enough to be read, or the run
                                          // would fail with a message about the file before it
                                          // reached standard output.
                                          return std::vector<S>{
                                              "temix", f.Write("t.tem", "sounding\n<DATA>\nh\nh\nh\nh\n1.0 x 100\n<END\n")};
                                        },
                                        Expect{1, {"cannot write standard output"}}}),

      // Values that are not finite never reach a file.
      named("synth noise 1e308", Row{"", args({"synth", "MODEL", "--shift-xy", "1", "--shift-yx",
                                               "1", "--noise", "1e308", "-o", "F:s.edi"}),
                                     Expect{1, {"s.edi", "is not a finite number"}}}),
      named("a last frequency of 0",
            Row{"", [](Fixture& f, S&, Expect& e) {
                  const S p = f.Write("f0.edi", SampleWith(" 1.425103E-03", " 0"));
                  // The zero frequency is in the file to be corrected, so that is the file the
                  // message must name. No output is listed, so o.edi must not exist afterwards.
                  e.err_has.push_back(p);
                  return std::vector<S>{"correct", p, "--model", f.model, "-o", f.Path("o.edi")};
                },
                Expect{1, {"row 39", "not a finite number; nothing written"}}}),

      // Every output of a run is its own file, and what is written last is checked first.
      named("-o and --report one file",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "-o", "F:same.out", "--report",
                          "F:same.out", "--force"}),
                Expect{2, {"-o and --report would both write", "same.out"}}}),
      named("--plot and --survey-plot one file",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "-o", "F:o.edi", "--plot",
                          "F:p.svg", "--survey-plot", "F:p.svg"}),
                Expect{2, {"--plot and --survey-plot would both write", "p.svg"}}}),
      named("one site under two names",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // "/./" leads to the same file through a different spelling. Comparing the
                  // arguments as text would miss it; the program has to compare the files they
                  // lead to.
                  const S again = f.dir.dir().string() + "/./site.edi";
                  return std::vector<S>{"correct", f.site, again, "--model", f.model, "-d",
                                        f.Path("out")};
                },
                Expect{2, {"is given twice"}}}),
      named("an existing report, before any site is written",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // o.edi is not listed as created, so the order is tested too: the existing
                  // report has to be noticed before the corrected site is written, and its text
                  // must survive.
                  const S report = f.Write("r.csv", "earlier\n");
                  return std::vector<S>{"correct", f.site, "--model", f.model, "-o",
                                        f.Path("o.edi"), "--report", report};
                },
                Expect{1, {"r.csv exists (use --force to replace it)"}}}),
      named("a report in a missing folder, before any site is written",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "-o", "F:o.edi", "--report",
                          "F:none/r.csv"}),
                Expect{1, {"r.csv"}}}),
      named("--report - is standard output",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "-o", "F:o.edi", "--report", "-"}),
                Expect{0, {}, {"o.edi"}}}),
      named("an output folder below a file",
            Row{"", [](Fixture& f, S&, Expect&) {
                  // A path that goes on below a regular file cannot be created, and the system
                  // answers with ENOTDIR, whose text the row looks for.
                  f.Write("afile", "x\n");
                  return std::vector<S>{"correct", f.site, "--model", f.model, "-d",
                                        f.Path("afile/sub")};
                },
                Expect{1, {"as output folder: Not a directory"}}}),

      // A rotation block the reader takes but that does not hold the angles read.
      named("a >ZROT word with a decimal comma",
            Row{"", [](Fixture& f, S&, Expect& e) {
                  std::string t = ReadFileBytes(testing::SiteEdiPath());
                  // The inner find gives the start of the >ZROT block and the outer one the first
                  // zero after it. The sample must contain both, since replace throws when given
                  // npos.
                  const auto at = t.find("0.000000E+00", t.find(">ZROT"));
                  // 12 is the length of "0.000000E+00", so exactly one value becomes "30,0" and
                  // the others stay.
                  t.replace(at, 12, "30,0");
                  e.err_has.push_back(f.Write("comma.edi", t));
                  return std::vector<S>{"correct", f.Path("comma.edi"), "--model", f.model, "-o",
                                        f.Path("o.edi")};
                },
                Expect{1, {"comma between digits", "correct the block first"}}}),
      named("a >ZROT block of 41 values for 40 rows",
            Row{"", [](Fixture& f, S&, Expect&) {
                  std::string t = ReadFileBytes(testing::SiteEdiPath());
                  // Read from the inside out: the >ZROT heading, the end of its line, then the
                  // next '>', where the following block starts. The line put in there becomes the
                  // last value of the rotation block, 41 in place of 40, while NFREQ and the other
                  // blocks are untouched.
                  t.insert(t.find('>', t.find('\n', t.find(">ZROT"))), "  0.0\n");
                  const S p = f.Write("zrot41.edi", t);
                  return std::vector<S>{"correct", p, "--model", f.model, "-o", f.Path("o.edi")};
                },
                Expect{1, {"block >ZROT holds 41 values for 40 frequencies"}}}),

      // Options that mean nothing where they are given, or beyond their range.
      named("--at with --tem",
            Row{"", [](Fixture& f, S&, Expect&) {
                  const S tem = f.Write("t.tem", "0.01 100\n0.1 100\n1 100\n10 100\n");
                  return std::vector<S>{"correct", f.site, "--tem", tem, "--at", "3", "-o",
                                        f.Path("o.edi")};
                },
                Expect{2, {"the scalar method (the default with --tem) takes none"}}}),
      named("--at auto with --method scalar",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "--method", "scalar", "--at",
                          "auto", "-o", "F:o.edi"}),
                Expect{2, {"--at auto"}}}),
      named("--at 999", Row{"", args({"correct", "SITE", "--model", "MODEL", "--at", "999", "-o",
                                      "F:o.edi"}),
                            Expect{1, {"there is no TDEM point 999 (--at takes 1 to 4 here)"}}}),
      named("--points 0", Row{"", args({"correct", "SITE", "--points", "0"}),
                              Expect{2, {"--points needs a whole number >= 1"}}}),
      named("--tem-station without TEM data",
            Row{"", args({"correct", "SITE", "--model", "MODEL", "--tem-station", "3"}),
                Expect{2, {"--tem-station and --tem-frequency choose among the TEM data"}}}),

      // Usage.
      named("an unknown option", Row{"", args({"curves", "--tiddy", "SITE"}), Expect{2, {"--tiddy"}}}),
      named("--points not a number", Row{"", args({"correct", "SITE", "--points", "x"}), Expect{2, {"--points"}}}),
      named("--at -1", Row{"", args({"correct", "SITE", "--at", "-1"}), Expect{2, {"--at"}}}),
  };
  return rows;
}

TEST(CliFaults, EveryBadInputAndFaultIsToldAndLosesNothing) {
  const std::vector<Row> rows = Rows();
  // A floor for the size of the table, so that losing a large part of it does not pass as success.
  EXPECT_GE(rows.size(), 50u);
  for (const Row& row : rows) {
    // A new folder for each row, so that no row sees files of the one before.
    Fixture f;
    Expect e = row.expect;
    std::string stdout_path;
    // Must run before the snapshot below: the files a row makes for itself then count as inputs
    // and are held to the rule that inputs stay as they were.
    const std::vector<std::string> args = row.setup(f, stdout_path, e);
    const auto before = f.Files();
    const Result r = RunCliProcess(f, args, stdout_path);
    // Deviations are collected and reported together at the end of the row. One failure then shows
    // all that went wrong in the run, and the rows after it are still tried.
    std::string problems;
    auto problem = [&problems](const std::string& p) { problems += "\n  " + p; };
    if (!r.exited) problem("ended by signal " + std::to_string(r.signal));
    if (r.code != e.code) problem("exit code " + std::to_string(r.code));
    for (const auto& want : e.err_has) {
      if (r.err.find(want) == std::string::npos) problem("stderr lacks \"" + want + "\"");
    }
    if (e.code != 0 && r.err.empty()) problem("no message");
    if (e.out_empty && !r.out.empty()) problem("wrote to standard output");
    // Inputs unchanged, nothing left over: every file is one that was there (unchanged unless
    // the row replaces it) or one the run was to create, complete.
    const auto after = f.Files();
    // Files that were there before: each must still exist, and have the same bytes unless the row
    // allows a replacement.
    for (const auto& [name, bytes] : before) {
      const bool may_change =
          std::find(e.changed.begin(), e.changed.end(), name) != e.changed.end();
      if (!after.count(name)) {
        problem(name + " is gone");
      } else if (!may_change && after.at(name) != bytes) {
        problem(name + " changed");
      }
    }
    // Files that are new: a name the row did not announce is a leftover, which is how a temporary
    // file shows up under whatever name it has. An announced one must be complete.
    for (const auto& [name, bytes] : after) {
      if (before.count(name)) continue;
      if (std::find(e.created.begin(), e.created.end(), name) == e.created.end()) {
        problem(name + " was left behind");
      } else if (!CompleteEdi(bytes)) {
        problem(name + " is not a complete EDI file");
      }
    }
    for (const auto& name : e.changed) {
      // A missing file is passed on as the empty string, which is not a complete EDI file, so
      // absence is reported here as well.
      if (!CompleteEdi(after.count(name) ? after.at(name) : "")) problem(name + " is not whole");
    }
    if (!problems.empty()) {
      ADD_FAILURE() << row.name << ":" << problems << "\n  stderr: " << r.err.substr(0, 300);
    }
  }
}

// A closed pipe ends the command quietly.
TEST(CliFaults, AClosedPipeEndsTheCommandQuietly) {
  Fixture f;
  // The child writes to fds[1] and the parent reads from fds[0]. The child closes its copy of the
  // reading end, so that the parent's is the only one and closing it really breaks the pipe; were
  // the child to keep it, the program would block on a full pipe instead.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string err = f.scratch.Path("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(e, 2);
    // Ignored by the parent, as some shells and languages leave it.
    ::signal(SIGPIPE, SIG_IGN);
    // Far more output than a pipe holds.
    std::vector<std::string> args = {STATICSHIFT_CLI_BINARY, "forward", f.model};
    // A pipe on Linux holds 64 KiB by default. The program must still have output to write after
    // the parent has closed its end, or it would finish without noticing.
    for (int i = 0; i < 20000; ++i) args.emplace_back("1");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char byte = 0;
  // Waits until the program has begun to write, so the pipe is closed in the middle of its output
  // and not before its start. The parent has closed its own writing end by now; a child that dies
  // early therefore gives a read of 0 bytes and a failure instead of a hang.
  ASSERT_EQ(::read(fds[0], &byte, 1), 1);
  ::close(fds[0]);  // like "| head -c 1"
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An ignored signal stays ignored across execv. To end by SIGPIPE the program has to restore the
  // default action itself; otherwise its writes would fail with EPIPE and it would end with an
  // exit code.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  // Quietly also means that no write error is reported.
  EXPECT_EQ(ReadFileBytes(err), "");
}

// kill -9 in the middle of a survey: what is written is whole, nothing temporary is left, the
// inputs are as they were.
TEST(CliFaults, AKilledSurveyLeavesOnlyWholeFiles) {
  // SIGKILL cannot be caught, so the program gets no chance to clean up. Whatever the folder holds
  // at that instant is what stays, and it has to be whole already.
  Fixture f;
  const std::string in = f.dir.MakeDir("in");
  const std::string out = f.dir.MakeDir("out");
  const std::string site = ReadFileBytes(f.site);
  std::vector<std::string> args = {"correct", "--model", f.model, "-d", out};
  // Enough copies that the run is still busy when about 20 outputs have appeared.
  for (int i = 0; i < 3000; ++i) {
    const std::string p = in + "/s" + std::to_string(i) + ".edi";
    testing::WriteFileBytes(p, site);
    args.push_back(p);
  }
  const std::string o = f.scratch.Path("out"), e = f.scratch.Path("err");
  const pid_t pid = Start(args, o, e);
  // Until some sites are written, then kill it.
  for (int i = 0; i < 2000 && std::distance(fs::directory_iterator(out), {}) < 20; ++i) {
    // Looks about once a millisecond, at most 2000 times, so a program that writes nothing cannot
    // hold the test up; the count of written files below then reports it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  // Returns once the process is gone, so the folder no longer changes while it is examined.
  const Result r = Wait(pid, o, e);
  EXPECT_EQ(r.signal, SIGKILL);
  int written = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    // This check takes a leading dot as the mark of a temporary file. A leftover under another
    // name is caught by the next check only when it is incomplete.
    EXPECT_NE(name[0], '.') << name << " is a temporary file left behind";
    EXPECT_TRUE(CompleteEdi(ReadFileBytes(entry.path()))) << name;
    ++written;
  }
  EXPECT_GE(written, 1);
  // Together with the line above this proves that the kill fell in the middle of the survey: at
  // least one site was done, but not all 3000.
  EXPECT_LT(written, 3000) << "the run ended before it was killed";
  for (const auto& entry : fs::directory_iterator(in)) {
    EXPECT_EQ(ReadFileBytes(entry.path()), site) << entry.path();
  }
}

// A picture file as a whole: PNG to its IEND chunk, SVG to its closing tag.
bool WholePicture(const std::string& name, const std::string& bytes) {
  // The size is tested first because the subtraction would wrap around for a text shorter than the
  // tail.
  const auto ends = [&bytes](const std::string& tail) {
    return bytes.size() >= tail.size() &&
           bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (name.ends_with(".png")) {
    // A PNG starts with a fixed signature of 8 bytes and ends with an empty IEND chunk. As that
    // chunk has no data its checksum is the same in each file, so the letters and the 4 bytes
    // after them can be compared as constants.
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 && ends(std::string("IEND\xae\x42\x60\x82", 8));
  }
  // A name with neither ending gives false, whatever the file holds.
  return name.ends_with(".svg") && bytes.rfind("<?xml", 0) == 0 && ends("</svg>\n");
}

// A batch drawing a picture per site, interrupted by kill -9, SIGTERM (a shutdown, a job
// scheduler) and SIGINT (Ctrl-C): early, while the plotting module starts, and later, among the
// pictures. Each run goes on with --force over what the one before left, so that new files and
// files replaced are both interrupted. Afterwards the output folder holds whole files of the
// sites' names only: no temporary file, no picture or EDI file cut short; and nothing else has
// appeared anywhere in the fixture's folder.
TEST(CliFaults, AnInterruptedPlotBatchLeavesOnlyWholeFiles) {
  if (!CanDrawPictures()) GTEST_SKIP() << "no plotting module in this build";
  Fixture f;
  const std::string in = f.dir.MakeDir("in");
  const std::string site = ReadFileBytes(f.site);
  // The run must last longer than the longest delay of 700 ms, or there is nothing left to
  // interrupt; the check on the signal reports it when it does not.
  constexpr int kSites = 200;
  std::vector<std::string> sites;
  for (int i = 0; i < kSites; ++i) {
    sites.push_back(in + "/s" + std::to_string(i) + ".edi");
    testing::WriteFileBytes(sites.back(), site);
  }
  // Taken before the first run, so that it holds the inputs alone. It stays the reference through
  // all the runs below, 2 formats by 3 signals by 3 delays, 18 in all.
  const auto inputs = f.Files();
  for (const std::string format : {"png", "svg"}) {
    // The folder is not made here; the program has to make it. It is shared by the nine runs of a
    // format.
    const std::string out = f.Path("out_" + format);
    for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
      for (const int after_ms : {40, 250, 700}) {
        SCOPED_TRACE(format + ", signal " + std::to_string(signal) + " after " +
                     std::to_string(after_ms) + " ms");
        std::vector<std::string> args = {"correct", "--model", f.model,       "-d",
                                         out,       "--plot",  "x." + format, "--force"};
        args.insert(args.end(), sites.begin(), sites.end());
        const std::string o = f.scratch.Path("out"), e = f.scratch.Path("err");
        const pid_t pid = Start(args, o, e);
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
        ::kill(pid, signal);
        const Result r = Wait(pid, o, e);
        // The process must end by the signal itself. A program that catches SIGTERM or SIGINT to
        // clean up has to raise it again with the default action afterwards; leaving with an exit
        // code of its own fails here.
        EXPECT_EQ(r.signal, signal) << "the run ended before it was interrupted: " << r.err;
        // Walks through the whole fixture and not just the current output folder, so the PNG
        // results are checked again during the SVG runs.
        for (const auto& [name, bytes] : f.Files()) {
          if (inputs.count(name)) {
            EXPECT_EQ(bytes, inputs.at(name)) << name << " changed";
            continue;
          }
          // out_FORMAT/sN.edi or out_FORMAT/sN.FORMAT, whole.
          const fs::path p(name);
          // "out_png/s17.png" gives the folder "out_png" and the stem "s17". A temporary name with
          // a leading dot, or "x.png" taken literally from the --plot argument, does not have the
          // form of s and digits and is reported as left behind.
          const std::string folder = p.parent_path().string(), stem = p.stem().string();
          const bool site_name = folder.starts_with("out_") && stem.size() > 1 && stem[0] == 's' &&
                                 std::all_of(stem.begin() + 1, stem.end(), ::isdigit);
          if (site_name && p.extension() == ".edi") {
            EXPECT_TRUE(CompleteEdi(bytes)) << name << " is not whole";
          } else if (site_name && p.extension() == "." + folder.substr(4)) {
            EXPECT_TRUE(WholePicture(name, bytes)) << name << " is not whole";
          } else {
            ADD_FAILURE() << name << " was left behind";
          }
        }
      }
    }
  }
}

// A usage error stops the command before it makes anything: no output folder either.
TEST(CliFaults, AUsageErrorMakesNoOutputFolder) {
  Fixture f;
  // Same file name as the fixture's site, in another folder: with -d the two would write to one
  // path.
  const std::string other = f.dir.MakeDir("b") + "/site.edi";
  testing::WriteFileBytes(other, ReadFileBytes(f.site));
  const std::string tem = f.Write("t.tem", "0.01 100\n0.1 100\n");
  // Each entry is added to a command that is correct by itself, "correct SITE -d new/out", so the
  // added words are what makes it a usage error.
  const std::vector<std::vector<std::string>> cases = {
      {"--plot", "x.gif"},
      {"-o", f.Path("o.edi")},
      {f.site},                            // the same site twice
      {other},                             // two sites for one output
      {"--tem", tem, "--model", f.model},  // two references
      {"--at", "auto", "--method", "scalar"},
  };
  for (const auto& extra : cases) {
    // Two levels that do not exist. Testing for "new" below also catches a run that made just the
    // upper one. One fixture can serve all the cases because none of them may create anything.
    std::vector<std::string> args = {"correct", f.site, "-d", f.Path("new/out")};
    args.insert(args.end(), extra.begin(), extra.end());
    const Result r = RunCliProcess(f, args);
    EXPECT_EQ(r.code, 2) << extra[0] << ": " << r.err;
    EXPECT_FALSE(fs::exists(f.Path("new"))) << extra[0] << " made the output folder";
  }
}

// A full disk: a small file system when the test may mount one.
TEST(CliFaults, AFullDiskLeavesNothingHalfWritten) {
  Fixture f;
  const std::string mnt = f.dir.MakeDir("small");
  // Mounting needs privileges that a test often lacks, so a refusal skips the test. With pages of
  // 4 KiB the 8k are two pages: the filler of 4096 bytes takes one, and the one that is left is
  // too small for the corrected file.
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  // Fill it but for a little.
  testing::WriteFileBytes(mnt + "/filler", std::string(4096, 'x'));
  const Result r = RunCliProcess(f, {"correct", f.site, "-o", mnt + "/o.edi"});
  std::vector<std::string> left;
  // The names are collected while the file system is mounted, since its contents vanish with the
  // unmount. The checks come after it, so that the mount is gone whatever they find.
  for (const auto& entry : fs::directory_iterator(mnt)) left.push_back(entry.path().filename());
  ::umount(mnt.c_str());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("o.edi"), std::string::npos) << r.err;
  // Anything besides the filler would be a part of the output or a temporary file that the failed
  // write left on the full disk.
  EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

// The disk fills while a site's picture is written: the message names the picture, the site's
// corrected file stays written and the site counted as corrected; what failed is told at the end.
TEST(CliFaults, AFullDiskWhileAPictureIsWrittenNamesThePicture) {
  if (!CanDrawPictures()) GTEST_SKIP() << "no plotting module in this build";
  for (const std::string format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    // Each format gets its own fixture and its own mount, so both start with the same free space.
    Fixture f;
    const std::string mnt = f.dir.MakeDir("small");
    // Room for the two corrected files (about 10 KB, three pages each), not for a picture.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=32k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    // The inputs lie outside the small file system and take no room there. Of its 32 KB, 8 pages
    // of 4 KiB, the two corrected files use 6, which leaves 8 KB for a picture.
    const std::string a = f.Write("a.edi", ReadFileBytes(f.site));
    const std::string b = f.Write("b.edi", ReadFileBytes(f.site));
    const Result r =
        RunCliProcess(f, {"correct", a, b, "--model", f.model, "-d", mnt, "--plot", "x." + format});
    // Contents are kept as well as names, because the files have to be examined after the unmount.
    std::map<std::string, std::string> left;
    for (const auto& entry : fs::directory_iterator(mnt))
      left[entry.path().filename()] = ReadFileBytes(entry.path());
    ::umount(mnt.c_str());
    // A picture that failed makes the run fail, even though both sites were corrected.
    EXPECT_EQ(r.code, 1);
    // Both sites must have their message and their corrected file: the first picture's failure may
    // not stop the second site.
    for (const std::string name : {"a", "b"}) {
      const std::string picture = mnt + "/" + name + "." + format;
      EXPECT_NE(r.err.find(f.Path(name + ".edi") + ": the picture was not written: cannot write " +
                           picture + ": No space left on device\n"),
                std::string::npos)
          << r.err;
      // Asking the map for a missing name adds an empty entry, which fails this check. The size of
      // 2 tested afterwards therefore speaks about extra files, such as a piece of a picture.
      EXPECT_TRUE(CompleteEdi(left[name + ".edi"])) << name;
    }
    EXPECT_EQ(left.size(), 2u);  // the two corrected files, nothing else
    // The line break in front ties the count to the start of a line, so "12 corrected" would not
    // match.
    EXPECT_NE(r.err.find("\n2 corrected, 0 failed; 2 pictures not written\n"), std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace ss
