// The table of staticshift-cli's commands: each with its summary, its usage and the function
// that runs it (in its cmd_*.cpp file).
#include "cli/commands.h"

namespace ss {

// Holds the one table that ties each command's name to its summary, usage forms, help text and the
// function that runs it. The functions share one signature, an Invocation in and an int out, so
// that a table entry can hold any of them. Commands() builds the table once and hands out a
// reference to it. A new command needs a declaration, an entry and a definition in this namespace;
// a missing definition shows only when the program is linked. The help texts repeat defaults and
// limits that the commands' own code sets, so the two have to be changed together.
int CmdCurves(const Invocation& call);
// Its help text gives the dimension by two limits taken in turn: a beta of 2 with an ellipticity
// of 0.05 is 1D, the same beta with 0.3 is 2D, and a beta of 4 is 3D whatever the ellipticity. A
// change to either limit has to reach that text.
int CmdPhaseTensor(const Invocation& call);
// Its entry has two usage strings because the periods come in one of two ways, listed on the
// command line or taken from a sounding. They are alternatives, not two lines of one form.
int CmdForward(const Invocation& call);
// Does no conversion itself: the periods come ready from ReadTemixData, so the time / 194 in the
// help text has to agree with that reader. By that rule a time of 194 corresponds to a period of 1
// in the same unit.
int CmdTemix(const Invocation& call);
// The 123 lines are three quantities at 41 periods. The command prints them without judging them
// and returns 0 once they are out, so a caller has to read the lines, not the exit status, to
// learn whether expected and computed values agree.
int CmdForwardCheck(const Invocation& call);
// The help text divides the electric-field rows by sqrt(s), not by s, because apparent resistivity
// goes with the square of the impedance: a shift factor of 4 in resistivity is a factor of 2 in
// those rows.
int CmdCorrect(const Invocation& call);
// A and B are factors of apparent resistivity, hence the square roots in the help text: --shift-xy
// 4 doubles Zxy. The default frequencies, noise and seed quoted there come from SynthOptions; the
// command sets none of its own, so a new default there has to be copied into the text.
int CmdSynth(const Invocation& call);
// Asks LoadEdiForCli for the text and returns 1 when it gets a null pointer, adding no message of
// its own. Standard output then stays empty; otherwise it carries nothing but the tidied lines, so
// it can be redirected into a file.
int CmdTidy(const Invocation& call);
// A failed station does not stop the others: failures are counted, and the status is 0 only when
// there are none. Several stations without -d, or two outputs with one name, return 2 before any
// inversion. A layer count of 0, the starting value, means the smooth model, which is why the
// range check refuses only 1 and counts above 6.
int CmdTemInvert(const Invocation& call);
// Without -o the transients go to standard output, whereas synth insists on an output file. The
// gates, the loop size of 100 and the seed of 1 named in the help text are set at the top of the
// command's function, so a change there has to be repeated in the text.
int CmdTemSynth(const Invocation& call);

// The result is const and shared by all callers. The entries keep the order in which they are
// written here, which is not alphabetical.
const std::vector<Command>& Commands() {
  // Built at the first call and only once, even if several threads make that call together. Each
  // entry is filled by position, and name, summary and help are all string literals, so swapping
  // two of them still compiles. In the usage list a comma starts another form, while literals with
  // no comma between them join into one: synth has two forms, correct a single one over several
  // lines. Help literals join the same way, so each printed line needs its own \n; "moves the "
  // has none because "slider\n" continues it.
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

      {"phase-tensor",
       "the phase tensor of every row, its invariants and dimensionality",
       {"[--tidy | --no-tidy] FILE.edi [--plot FILE.png|FILE.svg] [--force]"},
       "Loads the EDI file as curves does and prints, as CSV with a header row, the phase\n"
       "tensor Phi = X^-1 Y of Z = X + iY at every row (Caldwell, Bibby and Brown 2004): its\n"
       "components, phi_min and phi_max (degrees, the arctangents of its principal values),\n"
       "alpha, the skew angle beta, the azimuth alpha - beta of its major axis (degrees from x\n"
       "toward y, in the frame of the file's tensors) and the ellipticity, then the standard\n"
       "error of each (linear propagation of the .VAR variances of the complex impedance),\n"
       "and the dimension: 1D where |beta| < 3 and the ellipticity < 0.1, 2D where |beta| < 3,\n"
       "3D otherwise. Fields not known (a component missing, no variances) are empty.\n"
       "--plot draws the ellipses along the period axis, coloured by the skew, with the\n"
       "principal phases and the skew against period.\n",
       CmdPhaseTensor},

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
        "[--tem FILE | --tem-data FILE] [--tem-station NAME] [--tem-frequency HZ]\n"
        "[--tem-radius M] [--layers N] [--threads N] [--method scalar|tensor]\n"
        "[--points N] [--at K|auto] [-o OUT.edi | -d DIR]\n"
        "[--plot FILE.png|.svg|.jpg] [--report FILE.csv]\n"
        "[--survey-plot FILE.png|.svg|.jpg] [--force] [--tidy | --no-tidy]"},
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
       "--tem-data FILE takes TEM transients as measured (our transient text, or a Zonge .AVG\n"
       "file with the .mde file beside it) and inverts them into a layered model, as tem-invert\n"
       "does (smooth, or --layers N); the reference is that model's MT response with its\n"
       "uncertainty, over the periods the TEM data constrain (whose depth lies above the\n"
       "inversion's depth of investigation). A file of several stations gives each site its\n"
       "station: the one --tem-station names, else the one named as the site's DATAID or file\n"
       "name (or the number that ends them), else the nearest within --tem-radius M of the\n"
       "site's LAT/LONG; a site without one fails, saying so. The stations are read once and\n"
       "inverted once each, side by side on every core (--threads N: on N threads).\n"
       "--tem FILE takes TEM apparent resistivity (TEMIX text, two columns of time in ms and\n"
       "apparent resistivity, or a Zonge .AVG file's RampAppRes) at the MT period time / 194.\n"
       "Warning: that conversion is biased under a conductive cover (by tens of percent), and\n"
       "the interval it gives leaves the conversion out; --tem-data inverts the transients\n"
       "instead.\n"
       "With TEM data the method is scalar: one shift factor per mode, the median ratio of\n"
       "measured to reference resistivity over the periods the data cover, with a 95%\n"
       "bootstrap interval (that of --tem-data includes the model's uncertainty); the\n"
       "electric-field rows are divided by sqrt(s). --method chooses (tensor needs a model);\n"
       "--at auto picks the tie point whose correction fits the model best. --report writes\n"
       "one CSV row per site with the factors, their intervals, the misfits and any warning;\n"
       "--survey-plot draws every site's factors, and a map when the EDI heads give LAT/LONG.\n",
       CmdCorrect},

      {"synth",
       "synthetic sounding with a static shift or a galvanic distortion",
       {"MODEL.mod --shift-xy A --shift-yx B [--freqs HIGH:LOW:COUNT]\n"
        "[--noise PCT] [--seed S] -o SITE.edi [--force]",
        "MODEL.mod --distortion C11,C12,C21,C22 [--strike DEG] [--tm-model FILE.mod]\n"
        "[--freqs HIGH:LOW:COUNT] [--noise PCT] [--seed S] -o SITE.edi [--force]"},
       "Writes a synthetic sounding over the layered model (read as \"Get TDEM model\" reads it):\n"
       "Zxy = sqrt(A) Z, Zyx = -sqrt(B) Z, small diagonal components, COUNT frequencies "
       "log-spaced\n"
       "from HIGH down to LOW Hz (default 1000:0.001:40), complex Gaussian noise of PCT percent "
       "of\n"
       "each component's modulus (default 0) with matching variances, deterministic for a seed\n"
       "(default 1).\n"
       "--distortion writes a galvanically distorted 2D-like site instead: Z = C R^T Z_s R,\n"
       "Z_s = [0 Z_TE; -Z_TM 0] with Z_TE from MODEL.mod and Z_TM from --tm-model (MODEL.mod\n"
       "itself without it: a 1D earth), the strike at DEG degrees from x toward y (default 0)\n"
       "and R = [cos DEG, sin DEG; -sin DEG, cos DEG]; the noise of each component is then PCT\n"
       "percent of its row of the tensor, sqrt(|Z_r1|^2 + |Z_r2|^2).\n",
       CmdSynth},

      {"tem-invert",
       "1D inversion of a TEM sounding's transients into a layered model",
       {"FILE [--station NAME] [--tem-frequency HZ] [--layers N] [--threads N]\n"
        "[-o MODEL.mod | -d DIR] [--plot FILE.png|.svg|.jpg] [--accept-misfit] [--force]"},
       "Reads the transients of FILE (our transient text, or a Zonge .AVG file with the .mde\n"
       "file beside it; see the README) and inverts -dBz/dt into a layered earth: by default a\n"
       "smooth model on a fixed mesh of 30 layers growing with depth (Occam), with --layers N a\n"
       "model of N layers (2 to 6, Levenberg-Marquardt from several starts). The data are\n"
       "weighted by their errors, or by 3% where the file gives none; the fit aims at\n"
       "chi^2/N = 1. Writes the model as \"Get TDEM model\" reads it (one layer per line,\n"
       "resistivity in ohm.m and thickness in m, the basement's 9999) to MODEL.mod, or to\n"
       "stdout; stderr gets the summary: chi^2/N, iterations and the depth of investigation.\n"
       "A model whose chi^2/N is above 2 misses its data (correct --tem-data refuses it): it\n"
       "is not written and the station fails, unless --accept-misfit is given.\n"
       "A file of several stations takes --station, or -d DIR for a model per station (each\n"
       "STATION.mod), inverted side by side on every core (--threads N: on N threads; the\n"
       "models do not depend on it). --plot draws the transients measured and fitted, and the\n"
       "model with its depth of investigation (with -d, one STATION.png or .svg each). Every\n"
       "output is checked before the first station is inverted: two stations whose names give\n"
       "one file name, an existing file without --force, or the input or its .mde file are\n"
       "refused before anything is written.\n",
       CmdTemInvert},

      {"tem-synth",
       "the transients of a TEM sounding over a layered model",
       {"MODEL.mod [--loop square:SIDE|circle:RADIUS] [--ramp S]\n"
        "[--times FIRST:LAST:COUNT] [--noise PCT] [--floor V] [--station NAME]\n"
        "[--seed S] [-o FILE] [--force]"},
       "Computes -dBz/dt per ampere and m^2 at the centre of the transmitter loop (default a\n"
       "100 m square) over the model (read as \"Get TDEM model\" reads it), after a step\n"
       "turn-off or a linear ramp of S seconds, at COUNT gates log-spaced from FIRST to LAST s\n"
       "after its end (default 1e-5:1e-2:31), and writes them as our transient text (see the\n"
       "README). --noise adds Gaussian noise of PCT percent of each value and --floor one of V\n"
       "(V/(A m^2)), both given as the gates' errors; deterministic for a seed (default 1).\n",
       CmdTemSynth},

      {"tidy",
       "standard EDI file rewritten in the layout curves reads",
       {"FILE.edi"},
       "Loads the EDI file as the window does, runs \"Tidy EDI\" and prints the tidied\n"
       "text, which \"Get MT  tensor\" reads; what changed goes to stderr. A file without\n"
       "impedances gets them computed from its spectra or its resistivities and phases.\n",
       CmdTidy},
  };
  // The table is static, so the reference, and pointers to its entries, stay good after the
  // return. With a plain local the reference would dangle.
  return commands;
}

}  // namespace ss
