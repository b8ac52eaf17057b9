// TEM transients on the command line: tem-synth writes them, tem-invert turns them into the model
// "Get TDEM model" reads, correct --tem-data corrects against that model's MT response, one site
// or a survey whose sites each find their station.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tem_fit.h"
#include "common/cli_run.h"
#include "common/report_csv.h"
#include "common/sanitizer.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::Cli;
using testing::CliRun;
using testing::TempDir;

using testing::Split;

class CliTem : public ::testing::Test {
 protected:
  // A two-layer earth that a 100 m loop sees through, and a site over it with known shifts.
  void SetUp() override {
    model_ = tmp_.WriteBytes("earth.mod", "30 120\n300 9999\n");
    site_ = tmp_.Path("S100.edi");
    ASSERT_EQ(Cli({"synth", model_, "--shift-xy", "0.5", "--shift-yx", "2", "--freqs",
                   "10000:0.01:36", "--noise", "1", "-o", site_})
                  .code,
              0);
    tem_ = tmp_.Path("earth.tem");
    const CliRun r = Cli(
        {"tem-synth", model_, "--noise", "3", "--floor", "1e-11", "--station", "100", "-o", tem_});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  TempDir tmp_;
  std::string model_, site_, tem_;
};

TEST_F(CliTem, CorrectsAgainstTheInvertedModelWithIntervals) {
  const CliRun r = Cli({"correct", site_, "--tem-data", tem_, "-o", tmp_.Path("out.edi"),
                        "--report", tmp_.Path("r.csv")});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = testing::ReportRows(tmp_.ReadBytes("r.csv"));
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row.at("method"), "scalar");
  EXPECT_EQ(row.at("station"), "100");
  EXPECT_LT(std::stod(row.at("tem_chi2")), 3);
  EXPECT_GT(std::stod(row.at("tem_doi")), 100);
  for (const auto& [mode, truth] : {std::pair{"s_xy", 0.5}, std::pair{"s_yx", 2.0}}) {
    const double s = std::stod(row.at(mode));
    EXPECT_NEAR(s / truth, 1, 0.05) << mode;
    EXPECT_LE(std::stod(row.at(std::string(mode) + "_lo")), truth) << mode;
    EXPECT_GE(std::stod(row.at(std::string(mode) + "_hi")), truth) << mode;
  }
  EXPECT_NE(row.at("reference").find("TEM data: earth.tem station 100 (smooth inversion"),
            std::string::npos);
  EXPECT_NE(tmp_.ReadBytes("out.edi").find("Reference: TEM data: earth.tem station 100"),
            std::string::npos);
}

TEST_F(CliTem, InvertsIntoAModelThatReadsBack) {
  const CliRun r = Cli({"tem-invert", tem_, "-o", tmp_.Path("inverted.mod")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("station 100: smooth inversion, chi^2/N"), std::string::npos) << r.err;
  // The model file is what "Get TDEM model" reads: forward takes it.
  const CliRun f = Cli({"forward", tmp_.Path("inverted.mod"), "0.0001"});
  ASSERT_EQ(f.code, 0) << f.err;
  const auto cells = Split(testing::Lines(f.out).at(1), '\t');
  EXPECT_NEAR(std::stod(cells.at(2)) / 30, 1, 0.15);  // the top layer's 30 ohm.m
  // Without -o the model goes to stdout; a few-layer inversion finds the two layers.
  const CliRun two = Cli({"tem-invert", tem_, "--layers", "2"});
  ASSERT_EQ(two.code, 0) << two.err;
  const TextLines model = testing::Lines(two.out);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_NEAR(std::stod(Split(model[0], ' ')[0]) / 30, 1, 0.1);
  EXPECT_NEAR(std::stod(Split(model[0], ' ')[1]) / 120, 1, 0.15);
  EXPECT_EQ(Split(model[1], ' ')[1], "9999");
}

// A Zonge file of the synthetic transients at each station, scaled by its factor.
std::string AvgOf(const std::string& tem, const std::vector<std::pair<std::string, double>>& at) {
  std::string avg =
      "\\ TEMAVG test\n$ TEM: Array=In Loop (Central Loop)\n$ TEM: TXramp= 0.0 us\n"
      "$ TEM: TXdx=  100.0 m\n$ TEM: TXdy=  100.0 m\n$ TEM: RXarea= 100 m^2\n"
      "skp Tx Station Freq Cmp Amps Win Time Magnitude RampAppRes Depth %Mag\n";
  for (const auto& [station, scale] : at) {
    int window = 0;
    for (const auto& line : testing::Lines(tem)) {
      const auto words = Split(line, ' ');
      double t = 0;
      if (words.size() < 2 || !(std::istringstream(words[0]) >> t) || !(t > 0)) continue;
      // V/(A m^2) to uV/A, 100 m^2
      const double uv_per_a = std::stod(words[1]) * 1e6 * 100 * scale;
      std::ostringstream row;
      row << " 2 1. " << station << " 16 Hz 10.00 " << ++window << " " << t * 1e3 << " " << uv_per_a
          << " 1.0e+1 1.0e+1 0.0\n";
      avg += row.str();
    }
  }
  return avg;
}

// A Zonge file of two stations (made from the synthetic transients) and three sites: two find
// their station by their names, the third is told it has none; the run fails for it alone.
TEST_F(CliTem, SitesOfASurveyFindTheirStations) {
  const std::string avg = AvgOf(tmp_.ReadBytes("earth.tem"), {{"100.", 1.0}, {"200.", 1.0}});
  const std::string avg_path = tmp_.WriteBytes("survey.AVG", avg);
  // Copies of the site under other names, DATAID included.
  for (const std::string name : {"S200", "S300"}) {
    std::string text = tmp_.ReadBytes("S100.edi");
    for (auto at = text.find("S100"); at != std::string::npos; at = text.find("S100", at)) {
      text.replace(at, 4, name);
    }
    tmp_.WriteBytes(name + ".edi", text);
  }
  const CliRun r =
      Cli({"correct", site_, tmp_.Path("S200.edi"), tmp_.Path("S300.edi"), "--tem-data", avg_path,
           "-d", tmp_.Path("out"), "--report", tmp_.Path("r.csv")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("S300.edi: no station of " + avg_path + " matches this site"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("2 corrected, 1 failed"), std::string::npos) << r.err;
  const auto rows = testing::ReportRows(tmp_.ReadBytes("r.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("station"), "100.");
  EXPECT_EQ(rows[1].at("station"), "200.");
  EXPECT_EQ(rows[2].at("status"), "failed");
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(std::stod(rows[i].at("s_xy")) / 0.5, 1, 0.05);
}

// Faults found in use: a file of one station was every site's reference without a word (site S200
// against station 100), and --tem-radius never took part (a station 13,000 km away was used).
// A site takes a station that something ties to it, or the only one with a note that nothing does;
// a site and a station farther apart than --tem-radius are never paired; several files of one
// station each serve a survey by coordinates.
TEST_F(CliTem, StationsArePairedOnlyWhereSomethingTiesThem) {
  // Our text with the station's coordinates, and a copy of the site named and placed as asked.
  const std::string tem = tmp_.ReadBytes("earth.tem");
  auto station = [&](const std::string& name, double lat, double lon) {
    std::string text = tem;
    const auto data = text.find("\ndata ") + 1;
    text.insert(data, "lat " + std::to_string(lat) + "\nlon " + std::to_string(lon) + "\n");
    text.replace(text.find("station 100"), 11, "station " + name);
    return tmp_.WriteBytes(name + ".tem", text);
  };
  auto site = [&](const std::string& name, std::optional<double> lat, std::optional<double> lon) {
    std::string text = tmp_.ReadBytes("S100.edi");
    for (auto at = text.find("S100"); at != std::string::npos; at = text.find("S100", at)) {
      text.replace(at, 4, name);
    }
    if (lat) text.replace(text.find("LAT=0:00:00.0"), 13, "LAT=" + std::to_string(*lat));
    if (lon) text.replace(text.find("LONG=0:00:00.0"), 14, "LONG=" + std::to_string(*lon));
    return tmp_.WriteBytes(name + ".edi", text);
  };
  const std::string near = station("A", -22.5, 139.0);
  const std::string far = station("B", 40.0, -100.0);  // some 13,000 km away
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::vector<const char*> says;
    std::vector<const char*> stations;  // the report's station column, site by site
  } cases[] = {
      {"one station, nothing to tie it to the site",
       {site("S200", std::nullopt, std::nullopt), "--tem-data", tem_},
       0,
       {"station 100 is the file's only station and is used for this site, but nothing ties them"},
       {"100"}},
      {"one station, too far for the radius",
       {site("P1", -22.5, 139.0), "--tem-data", far, "--tem-radius", "100"},
       1,
       {"station B lies ", " m from the site, beyond 100 m"},
       {""}},
      {"one station, within the radius",
       {site("P2", -22.5003, 139.0), "--tem-data", near, "--tem-radius", "100"},
       0,
       {"TEM station A matched by coordinates, 33 m away"},
       {"A"}},
      {"several files, by coordinates",
       {site("P3", 40.0004, -100.0), site("P4", -22.5002, 139.0001), "--tem-data", near,
        "--tem-data", far, "--tem-radius", "200"},
       0,
       {"TEM station B matched by coordinates, 44 m away",
        "TEM station A matched by coordinates, 24 m away"},
       {"B", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir out;
    std::vector<std::string> args = {"correct"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-d", out.Path("d"), "--report", out.Path("r.csv")});
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    for (const char* said : c.says) EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    const auto rows = testing::ReportRows(out.ReadBytes("r.csv"));
    ASSERT_EQ(rows.size(), c.stations.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].at("station"), c.stations[i]);
    }
    if (c.code == 0 && std::string(c.name).find("nothing") != std::string::npos) {
      EXPECT_NE(rows[0].at("message").find("nothing ties them"), std::string::npos);
    }
  }
}

// The stations of a file, each its own model in its own file, the same on one thread as on two.
// A transient scaled is no layered earth's: the fits of the last two miss their data, and their
// models are written as --accept-misfit asks.
TEST_F(CliTem, InvertsEveryStationTheSameOnAnyNumberOfThreads) {
  // Under a sanitizer, ten times slower: two stations on one and two threads.
  std::vector<std::pair<std::string, double>> stations = {
      {"1.", 1.0}, {"2.", 0.5}, {"3.", 2.0}, {"4.", 1.5}};
  std::vector<std::string> thread_counts = {"1", "2", "3"};
  if (testing::kSanitized) {
    stations.resize(2);
    thread_counts.resize(2);
  }
  const std::string avg_path =
      tmp_.WriteBytes("survey.AVG", AvgOf(tmp_.ReadBytes("earth.tem"), stations));
  const std::string count = std::to_string(stations.size());
  std::map<std::string, std::vector<std::string>> models;
  for (const std::string& threads : thread_counts) {
    const std::string dir = tmp_.Path("models" + threads);
    const CliRun r =
        Cli({"tem-invert", avg_path, "-d", dir, "--threads", threads, "--accept-misfit"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(count + " inverted, 0 failed"), std::string::npos) << r.err;
    for (const auto& [station, scale] : stations) {
      const std::string name = station.substr(0, station.size() - 1);  // "1." is station 1
      models[threads].push_back(tmp_.ReadBytes("models" + threads + "/" + name + ".mod"));
    }
  }
  for (const std::string& threads : thread_counts) EXPECT_EQ(models["1"], models[threads]);
  // Each station its own model: a transient scaled is another earth.
  for (std::size_t i = 1; i < stations.size(); ++i) {
    EXPECT_NE(models["1"][0], models["1"][i]) << i;
  }
}

// Regression: tem-invert wrote, and counted as inverted, a model whose chi^2/N was far above the
// limit at which correct --tem-data refuses it as a reference.
TEST_F(CliTem, AModelThatMissesItsDataIsNotWritten) {
  // A transient scaled by 2 is no layered earth's: the fit misses it (chi^2/N about 38).
  const std::string avg_path =
      tmp_.WriteBytes("scaled.AVG", AvgOf(tmp_.ReadBytes("earth.tem"), {{"7", 2.0}}));
  const std::string model = tmp_.Path("m.mod");
  const CliRun refused = Cli({"tem-invert", avg_path, "-o", model});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("station 7: chi^2/N 3"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(" is above 2: the model misses its data and is not written "
                             "(--accept-misfit writes it)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(model));
  const CliRun kept = Cli({"tem-invert", avg_path, "-o", model, "--accept-misfit"});
  EXPECT_EQ(kept.code, 0) << kept.err;
  EXPECT_NE(kept.err.find("the model misses its data; written as --accept-misfit asks"),
            std::string::npos)
      << kept.err;
  EXPECT_TRUE(std::filesystem::exists(model));
}

// Regression: --station and --tem-frequency were not compared with our text's station: asking
// for station 999 of a file of station 100 inverted station 100.
TEST_F(CliTem, AStationAskedForIsTheFilesOwn) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {"its own station", {"tem-invert", tem_, "--station", "100.0"}, 0, "station 100: smooth"},
      {"another station",
       {"tem-invert", tem_, "--station", "999"},
       1,
       "no station 999: the file (our transient text) holds one sounding, of station 100"},
      {"a base frequency",
       {"tem-invert", tem_, "--tem-frequency", "16"},
       1,
       "has no base frequency to choose 16 Hz from"},
      {"another station for correct",
       {"correct", site_, "--tem-data", tem_, "--tem-station", "999", "-d", tmp_.Path("c")},
       1,
       "no station 999"},
  };
  for (const auto& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp_.Path("c")));  // the folder goes with the run
}

// tem-invert with a picture renderer that writes the picture's title.
CliRun CliWithPictures(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliEnv env{out, err, {}, false};
  env.tem_plot = [](const TemFitPicture& picture, PictureFormat, std::string& bytes) {
    bytes = picture.title;
    return std::optional<std::string>();
  };
  const int code = RunCli(args, env);
  return {code, out.str(), err.str()};
}

// Regressions: station names that give one file name overwrote each other ("2 inverted, 0
// failed", one file left); pictures were named up to the first dot (station 100.5's replaced
// 100's); the .mde file beside an AVG file was not kept from the outputs; and outputs were checked
// only once every station had been inverted.
TEST_F(CliTem, EveryOutputNameIsCheckedBeforeAnyInversion) {
  const std::string transients = tmp_.ReadBytes("earth.tem");
  const std::string clash =
      tmp_.WriteBytes("clash.AVG", AvgOf(transients, {{"A/1", 1}, {"A_1", 1}}));
  const std::string dots =
      tmp_.WriteBytes("dots.AVG", AvgOf(transients, {{"1.5", 1}, {"1.5.", 1}}));
  const std::string mde = tmp_.WriteBytes("clash.mde", "$ Unit.Time = msec\n");
  for (const std::string& avg : {clash, dots}) {
    const CliRun r = Cli({"tem-invert", avg, "-d", tmp_.Path("out"), "--force"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("would both write"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; invert one of them with --station"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("inversion"), std::string::npos) << r.err;  // none began
    EXPECT_FALSE(std::filesystem::exists(tmp_.Path("out")));
  }
  // The .mde file is an input of the run, with or without --force.
  const CliRun over_mde = Cli({"tem-invert", clash, "--station", "A_1", "-o", mde, "--force"});
  EXPECT_EQ(over_mde.code, 1);
  EXPECT_NE(over_mde.err.find("refusing to overwrite the input file"), std::string::npos)
      << over_mde.err;
  EXPECT_EQ(tmp_.ReadBytes("clash.mde"), "$ Unit.Time = msec\n");
  // Each station's picture has its whole name.
  const std::string points =
      tmp_.WriteBytes("points.AVG", AvgOf(transients, {{"100", 1}, {"100.5", 1}}));
  const CliRun drawn =
      CliWithPictures({"tem-invert", points, "-d", tmp_.Path("pictures"), "--plot", "fit.svg"});
  ASSERT_EQ(drawn.code, 0) << drawn.err;
  EXPECT_EQ(tmp_.ReadBytes("pictures/100.svg").find("points.AVG station 100:"), 0U);
  EXPECT_EQ(tmp_.ReadBytes("pictures/100.5.svg").find("points.AVG station 100.5:"), 0U);
  // A second run into the same folder is refused before it inverts anything.
  const CliRun again =
      CliWithPictures({"tem-invert", points, "-d", tmp_.Path("pictures"), "--plot", "fit.svg"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, points +
                           ": no .mde file beside it: Time read in msec, Magnitude in uV/A "
                           "and lengths without their unit in m, Zonge's defaults\n"
                           "staticshift-cli: " +
                           tmp_.Path("pictures/100.mod") + " exists (use --force to replace it)\n");
  // So is correct's, before the TEM data are inverted.
  const std::vector<std::string> correct = {"correct", site_, "--tem-data",
                                            tem_,      "-d",  tmp_.Path("corrected")};
  ASSERT_EQ(Cli(correct).code, 0);
  const CliRun twice = Cli(correct);
  EXPECT_EQ(twice.code, 1);
  EXPECT_EQ(twice.err, "staticshift-cli: " + tmp_.Path("corrected/S100.edi") +
                           " exists (use --force to replace it)\n");
}

// Regression: a file of many stations without --station printed every name on one line (71 KB
// for 10^4 stations) and then the usage of every command.
TEST_F(CliTem, ManyStationsAreToldInALine) {
  std::string avg = "$ TEM: TXarea= 10000 m^2\n$ TEM: RXarea= 100 m^2\nStation Time Magnitude\n";
  for (int i = 0; i < 10000; ++i) avg += std::to_string(i) + " 0.1 7\n";
  const CliRun r = Cli({"tem-invert", tmp_.WriteBytes("many.AVG", avg)});
  EXPECT_EQ(r.code, 2);
  for (const auto& line : testing::Lines(r.err)) EXPECT_LT(line.size(), 300U) << line;
  EXPECT_NE(r.err.find("holds 10000 stations (0, 1, 2, 3, 4, 5, 6, 7, 8, 9 and 9990 more): choose "
                       "one with --station, or give -d DIR for one model each"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("usage:"), std::string::npos);
}

// correct takes the threads it is given for the stations' inversions, with the same results.
TEST_F(CliTem, CorrectOnTheThreadsGiven) {
  std::vector<std::string> reports;
  for (const std::string threads : {"1", "2"}) {
    const CliRun r =
        Cli({"correct", site_, "--tem-data", tem_, "--threads", threads, "-o",
             tmp_.Path("o" + threads + ".edi"), "--report", tmp_.Path(threads + ".csv")});
    ASSERT_EQ(r.code, 0) << r.err;
    reports.push_back(tmp_.ReadBytes(threads + ".csv"));
  }
  EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(CliTem, RefusesWhatCannotBeUsed) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {"a model as TEM data",
       {"correct", site_, "--tem-data", model_},
       1,
       "this is a layered model: use --model"},
      {"two references",
       {"correct", site_, "--tem-data", tem_, "--model", model_},
       2,
       "give one reference"},
      {"a station without TEM data",
       {"correct", site_, "--tem-station", "100"},
       2,
       "--tem-station and --tem-frequency choose among the TEM data"},
      {"layers without --tem-data", {"correct", site_, "--layers", "3"}, 2, "go with --tem-data"},
      {"threads without --tem-data", {"correct", site_, "--threads", "2"}, 2, "go with --tem-data"},
      // Regression: the number of a gate's nodes was an infinity converted to int.
      {"a ramp beyond the range of the gates",
       {"tem-synth", model_, "--ramp", "1e300", "--times", "1e-10:1e-9:3"},
       1,
       "the ramp of 1e+300 s is out of range for a gate at 1e-10 s"},
      {"one layer", {"tem-invert", tem_, "--layers", "1"}, 2, "--layers takes 2 to 6 layers"},
      {"apparent resistivity as transients",
       {"tem-invert", tmp_.WriteBytes("rho.txt", "0.01 100\n0.1 80\n1 50\n")},
       1,
       "apparent resistivity"},
  };
  for (const auto& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

}  // namespace
}  // namespace ss
