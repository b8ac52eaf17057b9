// Which TEM station of a survey a site takes: by its DATAID or file name, else by coordinates.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/survey.h"

namespace ss {
namespace {

// Order of the rules: a name decides before coordinates, and DATAID before the file name. A name
// may match as text (A12), as an equal number (100 against "100.") or through the number that ends
// it (S200 against 200).
TEST(MatchStation, ByNameThenByCoordinates) {
  // The index in this list is the expected result, so reordering the stations changes the cases
  // below. Station 200 has no coordinates and can be found only by name.
  const std::vector<StationKeys> stations = {
      {"100.", -22.5, 139.0},
      {"A12", -22.5005, 139.0},  // 56 m south of station 100.
      {"200", std::nullopt, std::nullopt},
      {"7", -23.0, 139.5},
  };
  const struct {
    const char* name;
    SiteKeys site;
    // In metres; 0 switches the search by coordinates off. At latitude -22.5004 the first station
    // is about 44 m away and the second 11 m, both within 100 m, so the nearer one, index 1, is
    // taken.
    double radius;
    std::optional<std::size_t> station;
    const char* how;
  } cases[] = {
      {"DATAID as a number", {"100", "x", std::nullopt, std::nullopt}, 0, 0, "by name 100"},
      {"file name", {"", "A12", std::nullopt, std::nullopt}, 0, 1, "by name A12"},
      {"number ending the file name",
       {"", "S200", std::nullopt, std::nullopt},
       0,
       2,
       "by name S200"},
      {"DATAID before file name", {"A12", "S200", std::nullopt, std::nullopt}, 0, 1, "by name A12"},
      {"no name: nearest within the radius",
       {"site", "site", -22.5004, 139.0},
       100,
       1,
       "by coordinates, 11 m away"},
      {"no name: none within the radius", {"site", "site", -22.6, 139.0}, 100, std::nullopt, ""},
      {"no radius: no coordinates tried", {"site", "site", -22.5004, 139.0}, 0, std::nullopt, ""},
      {"the name wins over coordinates", {"7", "x", -22.5, 139.0}, 1000, 3, "by name 7"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a site without a station must leave the text empty.
    std::string how;
    EXPECT_EQ(MatchStation(c.site, stations, c.radius, how), c.station) << c.name;
    EXPECT_EQ(how, c.how) << c.name;
  }
}

// "100" and "100.0" are the same number, so the name is ambiguous and gives no station, not the
// first one. Radius 0 rules out a match by coordinates.
TEST(MatchStation, ANameOfTwoStationsMatchesNone) {
  const std::vector<StationKeys> stations = {{"100", {}, {}}, {"100.0", {}, {}}};
  std::string how;
  EXPECT_EQ(MatchStation({"100", "s", {}, {}}, stations, 0, how), std::nullopt);
}

// The quotes are stripped, and the second DATAID, under >INFO, must not replace that of the head.
TEST(EdiHeadText, ReadsAnOptionOfTheHead) {
  const TextLines edi = {">HEAD", "  DATAID=\"S100\"", "  LAT=-22:30:00", ">INFO", "  DATAID=x"};
  EXPECT_EQ(EdiHeadText(edi, "DATAID"), "S100");
  EXPECT_EQ(EdiHeadText(edi, "ACQBY"), std::nullopt);
}

// Coordinates of the head as the survey map places a site: hemisphere letters read, values out of
// range refused with the reason (LAT=30:00:00 S was drawn in the north, LAT=95 on the map).
TEST(EdiCoordinate, ReadsHemispheresAndRefusesWhatIsOutOfRange) {
  const struct {
    const char* line;
    const char* key;
    std::optional<double> degrees;
    const char* why;
  } cases[] = {
      {"LAT=-22:30:00", "LAT", -22.5, ""},
      {"LAT=30:00:00 S", "LAT", -30.0, ""},
      {"LAT=S30:00:00", "LAT", -30.0, ""},
      {"LONG=151.5E", "LONG", 151.5, ""},
      {"LONG=10:30 W", "LONG", -10.5, ""},
      {"LAT=\"12.25\"", "LAT", 12.25, ""},
      {"LAT=95", "LAT", std::nullopt, "LAT=95 is not a latitude (-90 to 90 degrees)"},
      {"LONG=400", "LONG", std::nullopt, "LONG=400 is not a longitude (-180 to 180 degrees)"},
      {"LAT=30:75:00", "LAT", std::nullopt, "LAT=30:75:00 is not a coordinate"},
      {"LAT=30E", "LAT", std::nullopt, "LAT=30E has the letter E, not N or S"},
      {"LAT=-30 S", "LAT", std::nullopt, "LAT=-30 S has both a sign and a hemisphere letter"},
      {"ELEV=0", "LAT", std::nullopt, ""},  // absent: no reason
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TextLines edi = {">HEAD", std::string("  ") + c.line, ">END"};
    std::string why;
    const std::optional<double> got = EdiCoordinate(edi, c.key, &why);
    EXPECT_EQ(got.has_value(), c.degrees.has_value());
    // Both must hold a value before they are read; a mismatch is already reported above.
    if (got && c.degrees) {
      EXPECT_NEAR(*got, *c.degrees, 1e-12);
    }
    // The reason separates a refused value from an absent key: both give no degrees, but only the
    // refused one has a text.
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace ss
