// The complete corrected file of the last adjustment, and when it must refuse to write one.
#include "app/corrected_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "app/form_state.h"
#include "app/survey.h"
#include "common/edi_text.h"
#include "common/german_locale.h"
#include "common/state_helpers.h"
#include "core/number_text.h"
#include "correction/correction.h"

namespace ss {
namespace {

using testing::EdiLines;
using testing::HalfSpaceRows;
using testing::ReadAndAdjust;

const TextLines kModel = {"100 9999"};

TEST(CorrectedFile, NamesTheNextFileBesideTheInput) {
  EXPECT_EQ(CorrectedFileName("/data/survey/site 7.edi"), "/data/survey/site 7_ss.edi");
  EXPECT_EQ(CorrectedFileName("site.EDI"), "site_ss.edi");
}

TEST(CorrectedFile, NothingToWriteBeforeAnAdjustment) {
  FormState s;
  CorrectedEdi out;
  const ActionResult r = s.ComposeCorrectedFile("2026-12-17T00:00:00Z", out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "No adjustment to save: press \"Adjust !\" first");
  EXPECT_FALSE(s.CanSaveCorrected());
}

// The positional reader takes blocks by place, the corrected file finds them by name: when the
// two disagree, the file would tie the correction to other numbers than it was computed from.
TEST(CorrectedFile, RefusesBlocksWhoseNamesDoNotHoldWhatWasRead) {
  TextLines swapped = EdiLines(HalfSpaceRows(30));
  for (auto& line : swapped) {
    if (line == ">ZXXR ROT=ZROT //30") {
      line = ">ZXYR ROT=ZROT //30";
    } else if (line == ">ZXYR ROT=ZROT //30") {
      line = ">ZXXR ROT=ZROT //30";
    }
  }
  FormState s;
  ASSERT_EQ(ReadAndAdjust(s, swapped, kModel), "");
  CorrectedEdi out;
  const ActionResult r = s.ComposeCorrectedFile("2026-12-17T00:00:00Z", out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "Cannot write the corrected file: the blocks named >FREQ and >ZXXR ... >ZYYI do not "
            "hold what \"Get MT  tensor\" read at frequency 1; tidy the EDI file first");

  FormState plain;
  ASSERT_EQ(ReadAndAdjust(plain, EdiLines(HalfSpaceRows(30)), kModel), "");
  EXPECT_TRUE(plain.ComposeCorrectedFile("2026-12-17T00:00:00Z", out).ok);
  EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), ">END"), 1);
}

// Each adjustment describes itself alone: a tensor tie after a scalar correction on the same
// window keeps nothing of the scalar one.
TEST(CorrectedFile, ATensorTieAfterScalarFactorsIsRecordedAsATie) {
  FormState s;
  ASSERT_EQ(ReadAndAdjust(s, EdiLines(HalfSpaceRows(30)), kModel), "");
  s.SelectMethod(CorrectionMethod::kScalar);
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  CorrectedEdi out;
  ASSERT_TRUE(s.ComposeCorrectedFile("2026-12-17T00:00:00Z", out).ok);
  auto holds = [&out](const std::string& text) {
    return std::any_of(out.lines.begin(), out.lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(holds("scalar shift factors"));
  s.SelectMethod(CorrectionMethod::kTensor);
  ASSERT_TRUE(s.Adjust().ok);
  ASSERT_TRUE(s.ComposeCorrectedFile("2026-12-17T00:00:00Z", out).ok);
  EXPECT_FALSE(holds("scalar"));
  EXPECT_TRUE(holds("Tied to the model's response at TDEM point"));
}

// Nothing that is not a finite number is written: a last frequency of 0 gives an infinite
// apparent resistivity.
TEST(CorrectedFile, RefusesValuesThatAreNotFinite) {
  std::vector<testing::EdiRow> rows = HalfSpaceRows(30);
  rows[29].freq = 0;
  FormState s;
  ASSERT_EQ(ReadAndAdjust(s, EdiLines(rows), kModel), "");
  CorrectedEdi out;
  const ActionResult r = s.ComposeCorrectedFile("2026-12-17T00:00:00Z", out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "Cannot write the corrected file: row 30 (0.000000E+00 Hz): the apparent resistivity "
            "of ZXX is not a finite number; nothing written");
  EXPECT_TRUE(out.lines.empty());
}

// A corrected impedance beyond the largest double (a long double still holds it) is refused: no
// reader would read it back.
TEST(CorrectedFile, RefusesValuesBeyondTheLargestDouble) {
  std::vector<testing::EdiRow> rows = HalfSpaceRows(5);
  rows[2].z[3] = 1e305;  // Zxy of row 3
  Sounding sounding;
  ASSERT_EQ(ReadSounding(std::make_shared<const TextLines>(EdiLines(rows)),
                         Placeholders::kMarkUnknown, sounding),
            std::nullopt);
  SiteResult result;
  result.method = CorrectionMethod::kScalar;
  const Matrix2 identity = {{{complex{1, 0}, complex{0, 0}}, {complex{0, 0}, complex{1, 0}}}};
  const std::array<extended, 2> left = {1 / std::sqrt(1e-10L), 1};  // s_xy = 1e-10
  for (const TensorRow& row : sounding.rows) result.rows.push_back(CorrectRow(row, identity, left));
  CorrectedEdi out;
  const auto error = BuildCorrectedEdi(sounding, result, "", "2026-12-17T00:00:00Z", out);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("row 3 (3.981072E+02 Hz): the corrected ZXY is not a finite number"),
            std::string::npos)
      << *error;
}

// A corrected impedance that comes to the file's EMPTY value would read back as a placeholder:
// refused, though the measured one was a datum; also where the process's locale has a decimal
// comma (the window's, a batch's once it has drawn a picture).
TEST(CorrectedFile, RefusesAValueThatWouldReadAsThePlaceholder) {
  const std::vector<testing::EdiRow> rows = HalfSpaceRows(5);
  TextLines lines = EdiLines(rows);
  lines.insert(lines.begin() + 1, "   EMPTY=" + GeneralText(rows[1].z[3] / 2, 17));  // Re Zxy / 2
  Sounding sounding;
  ASSERT_EQ(
      ReadSounding(std::make_shared<const TextLines>(lines), Placeholders::kMarkUnknown, sounding),
      std::nullopt);
  ASSERT_TRUE(sounding.rows[1].known[1]);
  SiteResult result;
  result.method = CorrectionMethod::kScalar;
  const Matrix2 identity = {{{complex{1, 0}, complex{0, 0}}, {complex{0, 0}, complex{1, 0}}}};
  for (const TensorRow& row : sounding.rows) {
    result.rows.push_back(CorrectRow(row, identity, {0.5L, 1}));  // s_xy = 4
  }
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "decimal-comma locale" : "C locale");
    std::optional<testing::ScopedGermanLocale> locale;
    if (german) {
      ASSERT_TRUE(locale.emplace().ok());
    }
    CorrectedEdi out;
    const auto error = BuildCorrectedEdi(sounding, result, "", "2026-12-17T00:00:00Z", out);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("row 2 (6.309573E+02 Hz): the corrected ZXY ("), std::string::npos)
        << *error;
    EXPECT_NE(error->find("would read as the placeholder"), std::string::npos) << *error;
  }
}

// A real file whose tidy leaves rows out (NFREQ 28, 26 complete rows): the corrected file says
// that it was tidied, and which rows were left out for what; a file read as given says nothing.
TEST(CorrectedFile, RecordsWhatTheTidyChanged) {
  const std::string edi = std::string(STATICSHIFT_REALEDI_DIR) + "/Py4MTX/Metronix.edi";
  if (!std::filesystem::exists(edi)) GTEST_SKIP() << "no " << edi;
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(edi).ok);
  ASSERT_TRUE(s.Tidy().ok) << s.status;
  ASSERT_TRUE(s.GetMtTensor().ok) << s.status;
  EXPECT_EQ(s.ws.nfreq, 26);
  ASSERT_TRUE(s.OpenModelFile(testing::SiteModelPath()).ok);
  ASSERT_TRUE(s.LoadModel().ok) << s.status;
  s.SelectMethod(CorrectionMethod::kScalar);
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  CorrectedEdi file;
  ASSERT_TRUE(s.ComposeCorrectedFile("2026-12-17T00:00:00Z", file).ok);
  std::string text;
  for (const auto& line : file.lines) text += line + "\n";
  EXPECT_NE(text.find("Tidied before it was read: 26 of 28 frequencies kept (NFREQ 28 to 26)"),
            std::string::npos);
  EXPECT_NE(text.find("left out: 5.87890e+2 Hz, missing ZXX, ZXY, ZYX, ZYY"), std::string::npos);
  std::size_t left_out = 0;
  for (std::size_t at = text.find("left out: "); at != std::string::npos;
       at = text.find("left out: ", at + 1)) {
    ++left_out;
  }
  EXPECT_EQ(left_out, 2u);

  FormState plain;
  ASSERT_EQ(testing::OpenAndAdjust(plain, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
            "");
  ASSERT_TRUE(plain.ComposeCorrectedFile("2026-12-17T00:00:00Z", file).ok);
  for (const auto& line : file.lines) EXPECT_EQ(line.find("Tidied"), std::string::npos);
}

TEST(Survey, CoordinatesOfAnEdiHead) {
  const TextLines head = {
      ">HEAD", "  LAT=-22:22:14.9", "  LONG=\"139.1875\"", "  ELEV=200", ">INFO", "  LAT=1"};
  EXPECT_NEAR(*EdiCoordinate(head, "LAT"), -(22 + 22 / 60.0 + 14.9 / 3600), 1e-12);
  EXPECT_DOUBLE_EQ(*EdiCoordinate(head, "LONG"), 139.1875);
  EXPECT_FALSE(EdiCoordinate(head, "ELEVATION"));
  EXPECT_FALSE(EdiCoordinate({">HEAD", "  LAT=north"}, "LAT"));
  EXPECT_FALSE(EdiCoordinate({">INFO", "  LAT=1"}, "LAT"));  // only the head counts
}

}  // namespace
}  // namespace ss
