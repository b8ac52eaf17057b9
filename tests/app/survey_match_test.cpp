// Which TEM station of a survey a site takes: by its DATAID or file name, else by coordinates.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/survey.h"

namespace ss {
namespace {

TEST(MatchStation, ByNameThenByCoordinates) {
  const std::vector<StationKeys> stations = {
      {"100.", -22.5, 139.0},
      {"A12", -22.5005, 139.0},  // 56 m south of station 100.
      {"200", std::nullopt, std::nullopt},
      {"7", -23.0, 139.5},
  };
  const struct {
    const char* name;
    SiteKeys site;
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
    std::string how;
    EXPECT_EQ(MatchStation(c.site, stations, c.radius, how), c.station) << c.name;
    EXPECT_EQ(how, c.how) << c.name;
  }
}

TEST(MatchStation, ANameOfTwoStationsMatchesNone) {
  const std::vector<StationKeys> stations = {{"100", {}, {}}, {"100.0", {}, {}}};
  std::string how;
  EXPECT_EQ(MatchStation({"100", "s", {}, {}}, stations, 0, how), std::nullopt);
}

TEST(EdiHeadText, ReadsAnOptionOfTheHead) {
  const TextLines edi = {">HEAD", "  DATAID=\"S100\"", "  LAT=-22:30:00", ">INFO", "  DATAID=x"};
  EXPECT_EQ(EdiHeadText(edi, "DATAID"), "S100");
  EXPECT_EQ(EdiHeadText(edi, "ACQBY"), std::nullopt);
}

}  // namespace
}  // namespace ss
