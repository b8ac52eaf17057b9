// The table of staticshift-cli's commands: each with its summary, its usage and the function
// that runs it (in its cmd_*.cpp file).
#include "cli/commands.h"

namespace ss {

int CmdCurves(const Invocation& call);
int CmdForward(const Invocation& call);
int CmdTemix(const Invocation& call);
int CmdForwardCheck(const Invocation& call);
int CmdCorrect(const Invocation& call);
int CmdSynth(const Invocation& call);
int CmdTidy(const Invocation& call);

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"curves",
       "measured apparent resistivity and phase of every row",
       {"[--tidy | --no-tidy] FILE.edi"},
       "Loads the EDI file as the window does, runs \"Get MT  tensor\" and prints one\n"
       "tab-separated row per frequency. A file that reader refuses, or in which it would\n"
       "take a placeholder (the EMPTY value, 1.0E32) for data, is tidied first (\"Tidy\n"
       "EDI\"), and stderr says so. --tidy always tidies first; --no-tidy never does.\n"
       "A component the file does not hold prints as empty columns.\n",
       CmdCurves},

      {"forward",
       "MT response of the layered model",
       {"FILE.mod PERIOD...", "FILE.mod --periods-of FILE.edi"},
       "Reads the model as \"Get TDEM model\" does and prints its MT response at the\n"
       "periods given in seconds, or at the periods of the sounding in file order.\n",
       CmdForward},

      {"temix",
       "TEMIX data rows as \"Get Temix data\" reads them",
       {"FILE.tem"},
       "Loads the TEMIX file as the window does, runs \"Get Temix data\" and prints one\n"
       "tab-separated row per data row: the equivalent MT period (time / 194) in seconds\n"
       "and the apparent resistivity in ohm.m.\n",
       CmdTemix},

      {"forward-check",
       "the 123 lines of \"MTforward\": expected beside computed",
       {"[--table-source]"},
       "Runs \"MTforward\" and prints the 123 lines it writes: expected and computed\n"
       "apparent resistivity, phase and real part of the impedance of the built-in\n"
       "three-layer model at its 41 periods.\n"
       "--table-source prints the expected-value table as C++ source, worked out afresh\n"
       "from the forward routine.\n",
       CmdForwardCheck},

      {"correct",
       "static shift correction of one site or a survey",
       {"SITE.edi [SITE.edi ...] [--model FILE.mod]\n"
        "[--tem FILE [--tem-station NAME]] [--method scalar|tensor]\n"
        "[--points N] [--at K|auto] [-o OUT.edi | -d DIR]\n"
        "[--plot FILE.png|FILE.svg] [--report FILE.csv]\n"
        "[--survey-plot FILE.png|FILE.svg] [--force] [--tidy | --no-tidy]"},
       "For each site: loads the sounding and its model (FILE.mod, or the .mod file beside the\n"
       "site with the same stem), runs \"Get MT  tensor\" and \"Get TDEM model\", moves the "
       "slider\n"
       "to N points, selects TDEM point K and runs \"Adjust !\".\n"
       "Without -o/-d the corrected blocks of one site go to stdout. -o (one site) or -d DIR (any\n"
       "number; the file name is kept) write complete corrected EDI files: the input with its\n"
       "impedances corrected (7 digits), variances carried through the correction, resistivity\n"
       "and phase blocks recomputed, every other value as written, and the correction recorded\n"
       "in >INFO. --plot draws the two charts (with -d and several sites, one plot per site in\n"
       "DIR) as the window does, but with extents widened to the whole decades that hold every\n"
       "point in log T and log rho (the window keeps -4..4 and -3..3; phase stays -180..180).\n"
       "Existing outputs are kept unless --force is given; input files are never overwritten,\n"
       "and two sites that would write the same file are refused before anything is written.\n"
       "A file the reader refuses, or in which it would take a placeholder for data, is tidied\n"
       "first (\"Tidy EDI\"); --tidy always tidies, --no-tidy never. A positional FILE.mod is\n"
       "taken as --model.\n"
       "--tem FILE takes TEM data (TEMIX text, two columns of time in ms and apparent\n"
       "resistivity, or a Zonge .AVG file with --tem-station) as the reference, and the scalar\n"
       "method: one shift factor per mode, the median ratio of measured to reference\n"
       "resistivity over the periods the data cover, with a 95% bootstrap interval; the\n"
       "electric-field rows are divided by sqrt(s). --method chooses (tensor needs a model);\n"
       "--at auto picks the tie point whose correction fits the model best. --report writes\n"
       "one CSV row per site with the factors, their intervals, the misfits and any warning;\n"
       "--survey-plot draws every site's factors, and a map when the EDI heads give LAT/LONG.\n",
       CmdCorrect},

      {"synth",
       "synthetic sounding with a static shift",
       {"MODEL.mod --shift-xy A --shift-yx B [--freqs HIGH:LOW:COUNT]\n"
        "[--noise PCT] [--seed S] -o SITE.edi [--force]"},
       "Writes a synthetic sounding over the layered model (read as \"Get TDEM model\" reads it):\n"
       "Zxy = sqrt(A) Z, Zyx = -sqrt(B) Z, small diagonal components, COUNT frequencies "
       "log-spaced\n"
       "from HIGH down to LOW Hz (default 1000:0.001:40), complex Gaussian noise of PCT percent "
       "of\n"
       "each component's modulus (default 0) with matching variances, deterministic for a seed\n"
       "(default 1).\n",
       CmdSynth},

      {"tidy",
       "standard EDI file rewritten in the layout curves reads",
       {"FILE.edi"},
       "Loads the EDI file as the window does, runs \"Tidy EDI\" and prints the tidied\n"
       "text, which \"Get MT  tensor\" reads; what changed goes to stderr. A file without\n"
       "impedances gets them computed from its spectra or its resistivities and phases.\n",
       CmdTidy},
  };
  return commands;
}

}  // namespace ss
