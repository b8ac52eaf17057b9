/*
 * Checks the reading of layered models given as pairs of resistivity and thickness.
 * ReadLayeredModel turns lines into words and pairs them into one array, returning an error text
 * or nullopt. CheckLayeredModel then runs on a model already read and names a layer whose value
 * cannot be used.
 */
#include "io/model_reader.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

// Blanks, tabs, commas and line ends separate words alike, so a pair may be split over lines. The
// array starts at index 1 with the resistivities, followed by the thicknesses. Three layers give
// nmodel = 2 * 3 - 1 = 5, which leaves out the last thickness.
TEST(ModelReader, NoteExampleInEveryLayout) {
  const TextLines layouts[] = {
      {"40 100", "20 45", "3 9999"},     {"40 100 20 45 3 9999"},
      {"40,100,20\t45 ,3,\t9999"},       {"40", "100", "20", "", "45", "3", "9999", ""},
      {"  40 100\r", "20 45", "3 9999"},  // no: a CR stays part of its word
  };
  for (int k = 0; k < 4; ++k) {
    LayeredModel m;
    ASSERT_EQ(ReadLayeredModel(layouts[k], m), std::nullopt) << k;
    EXPECT_EQ(m.model, (DArray{0, 40, 20, 3, 100, 45, 9999})) << k;
    EXPECT_EQ(m.nmodel, 5);
    EXPECT_EQ(m.layers(), 3);
  }
  LayeredModel m;
  EXPECT_EQ(ReadLayeredModel(layouts[4], m),
            std::optional<std::string>(" Error reading TDEM model"));
}

// Regression: a UTF-8 byte-order mark before the first layer made the model unreadable.
TEST(ModelReader, SkipsAByteOrderMark) {
  LayeredModel m;
  // The literal is split because a hex escape takes in every hex digit after it: the 40 would
  // otherwise become part of \xBF.
  ASSERT_EQ(ReadLayeredModel({"\xEF\xBB\xBF"
                              "40 100",
                              "3 9999"},
                             m),
            std::nullopt);
  EXPECT_EQ(m.model, (DArray{0, 40, 3, 100, 9999}));
}

TEST(ModelReader, LastUnpairedWordIsIgnored) {
  // Five words make two pairs, so nmodel is 2 * 2 - 1 = 3. The fifth word may be anything, since
  // it is not converted.
  for (const char* last : {"3", "not-a-number"}) {
    LayeredModel m;
    ASSERT_EQ(ReadLayeredModel({"40 100 20 45 " + std::string(last)}, m), std::nullopt);
    EXPECT_EQ(m.model, (DArray{0, 40, 20, 100, 45}));
    EXPECT_EQ(m.nmodel, 3);
  }
}

// No lines at all gets a message of its own, while blank lines or a single word count as a model
// that cannot be read. A null message marks input that must succeed.
TEST(ModelReader, Failures) {
  struct Case {
    TextLines lines;
    const char* message;
  } cases[] = {
      {{}, "(no TDEM model is loaded?)."},
      {{"40 100m", "3 9999"}, " Error reading TDEM model"},
      {{"40 100", "20 x45", "3 9999"}, " Error reading TDEM model"},
      {{"40 100", "3 9999 garbage"}, nullptr},  // the unpaired word is not looked at
      {{"100"}, " Error reading TDEM model"},
      {{"", "  ", ""}, " Error reading TDEM model"},
  };
  for (const auto& c : cases) {
    LayeredModel m;
    const auto result = ReadLayeredModel(c.lines, m);
    if (c.message) {
      EXPECT_EQ(result, std::optional<std::string>(c.message));
    } else {
      EXPECT_EQ(result, std::nullopt);
    }
  }
}

TEST(ModelReader, ReadsModelsOfManyLayers) {
  TextLines lines;
  for (int i = 1; i <= 40; ++i) lines.push_back(std::to_string(i) + " " + std::to_string(10 * i));
  LayeredModel m;
  ASSERT_EQ(ReadLayeredModel(lines, m), std::nullopt);
  EXPECT_EQ(m.nmodel, 79);
  // With 40 layers the resistivities fill 1 to 40 and the thicknesses 41 to 80, so index 80 holds
  // the last thickness, 10 * 40.
  EXPECT_EQ(m.model[40], 40);
  EXPECT_EQ(m.model[80], 400);
}

TEST(ModelReader, NonPositiveLayersAreNamed) {
  const struct {
    const char* text;
    std::optional<std::string> error;
  } cases[] = {
      {"40 100 0 45 3 9999", "TDEM model: the resistivity of layer 2 is 0 or below"},
      {"40 100 20 45 -3 9999", "TDEM model: the resistivity of layer 3 is 0 or below"},
      {"40 -100 20 45 3 9999", "TDEM model: the thickness of layer 1 is 0 or below"},
      {"40 100 20 45 3 0", std::nullopt},  // the basement's thickness is never used
      {"40 100 20 45 3 9999", std::nullopt},
  };
  for (const auto& c : cases) {
    LayeredModel m;
    // Reading accepts zero and negative numbers; turning them down is left to the check that
    // follows.
    ASSERT_EQ(ReadLayeredModel({c.text}, m), std::nullopt) << c.text;
    EXPECT_EQ(CheckLayeredModel(m), c.error) << c.text;
  }
}

}  // namespace
}  // namespace ss
