#include "core/matrix.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

DDArray Matrix(std::initializer_list<std::initializer_list<double>> rows) {
  DDArray m(1, DArray(rows.begin()->size() + 1, 0.0));
  for (const auto& r : rows) {
    DArray row(1, 0.0);
    row.insert(row.end(), r.begin(), r.end());
    m.push_back(row);
  }
  return m;
}

TEST(Matrix, RealBlockOfOneByOne) {
  CCArray a(2, CArray(2));
  a[1][1] = MakeComplex(3, -2);
  DDArray r;
  int m = 0;
  ComplexToRealBlock(1, r, m, a);
  EXPECT_EQ(m, 2);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1][1], 3);
  EXPECT_EQ(r[1][2], 2);  // -im
  EXPECT_EQ(r[2][1], -2);
  EXPECT_EQ(r[2][2], 3);
}

TEST(Matrix, RealBlockTreatsMissingEntriesAsZero) {
  CCArray a;  // empty: every entry counts as 0
  DDArray r;
  int m = 0;
  ComplexToRealBlock(2, r, m, a);
  EXPECT_EQ(m, 4);
  ASSERT_EQ(r.size(), 5u);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(r[i][j], 0);
}

TEST(Matrix, InvertIdentityAndGeneral) {
  DDArray b;
  int err = -1;
  InvertMatrix(2, b, err, Matrix({{1, 0}, {0, 1}}));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(b[1][1], 1);
  EXPECT_EQ(b[1][2], 0);
  EXPECT_EQ(b[2][1], 0);
  EXPECT_EQ(b[2][2], 1);

  InvertMatrix(2, b, err, Matrix({{4, 7}, {2, 6}}));
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(b[1][1], 0.6, 1e-15);
  EXPECT_NEAR(b[1][2], -0.7, 1e-15);
  EXPECT_NEAR(b[2][1], -0.2, 1e-15);
  EXPECT_NEAR(b[2][2], 0.4, 1e-15);
}

TEST(Matrix, InvertExchangesRowsOnlyForAZeroPivot) {
  // The plain elimination stops at the zero pivot; the exchange inverts the swap to itself.
  DDArray b;
  int err = -1;
  InvertMatrix(2, b, err, Matrix({{0, 1}, {1, 0}}));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(b[1][1], 0);
  EXPECT_EQ(b[1][2], 1);
  EXPECT_EQ(b[2][1], 1);
  EXPECT_EQ(b[2][2], 0);

  // Real form of a tensor with zero diagonal, as synthetic soundings have.
  CCArray t(3, CArray(3));
  t[1][2] = MakeComplex(2, 1);
  t[2][1] = MakeComplex(-3, 0.5);
  DDArray r;
  int m = 0;
  ComplexToRealBlock(2, r, m, t);
  InvertMatrix(4, b, err, r);
  ASSERT_EQ(err, 0);
  DDArray product;
  MultiplyMatrix(4, 4, 4, r, b, product);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-15);
}

TEST(Matrix, InvertReportsSingular) {
  DDArray b;
  int err = 0;
  InvertMatrix(2, b, err, Matrix({{1, 2}, {2, 4}}));
  EXPECT_EQ(err, 1);
  EXPECT_EQ(b.size(), 3u);  // sized, not filled
  InvertMatrix(3, b, err, Matrix({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}));
  EXPECT_EQ(err, 1);
}

TEST(Matrix, MultiplyRectangularAndKeepsCallerCopies) {
  DDArray a = Matrix({{1, 2, 3}, {4, 5, 6}});       // 2 by 3
  DDArray b = Matrix({{7, 8}, {9, 10}, {11, 12}});  // 3 by 2
  DDArray c;
  MultiplyMatrix(2, 3, 2, a, b, c);
  ASSERT_EQ(c.size(), 3u);
  ASSERT_EQ(c[1].size(), 3u);
  EXPECT_EQ(c[1][1], 58);
  EXPECT_EQ(c[1][2], 64);
  EXPECT_EQ(c[2][1], 139);
  EXPECT_EQ(c[2][2], 154);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].size(), 4u);
}

// An output may be one of the inputs, and entries an input does not reach count as 0: the
// routines read their inputs as copies would be read.
TEST(Matrix, OutputsMayBeInputsAndShortInputsCountAsZero) {
  const DDArray a0 = Matrix({{1, 2}, {3, 4}});
  const DDArray b0 = Matrix({{5, 6}, {7, 8}});
  DDArray expected;
  MultiplyMatrix(2, 2, 2, a0, b0, expected);
  DDArray a = a0, b = b0;
  MultiplyMatrix(2, 2, 2, a, b, a);
  EXPECT_EQ(a, expected);
  MultiplyMatrix(2, 2, 2, a0, b, b);
  EXPECT_EQ(b, expected);

  DDArray inverse;
  int err = 0;
  InvertMatrix(2, inverse, err, Matrix({{4, 7}, {2, 6}}));
  DDArray same = Matrix({{4, 7}, {2, 6}});
  InvertMatrix(2, same, err, same);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(same, inverse);

  // Row 2 missing altogether, row 1 one column short: [[1, 0], [0, 0]] times identity.
  DDArray shorter{{0}, {0, 1}};
  DDArray product;
  MultiplyMatrix(2, 2, 2, shorter, Matrix({{1, 0}, {0, 1}}), product);
  EXPECT_EQ(product, Matrix({{1, 0}, {0, 0}}));
  InvertMatrix(2, inverse, err, shorter);
  EXPECT_EQ(err, 1);

  CCArray c{{}, {{}, MakeComplex(1, 2)}};  // only (1, 1)
  DDArray r;
  int m = 0;
  ComplexToRealBlock(2, r, m, c);
  EXPECT_EQ(r[1][1], 1);
  EXPECT_EQ(r[3][1], 2);
  EXPECT_EQ(r[1][3], -2);
  EXPECT_EQ(r[2][2], 0);
  EXPECT_EQ(r[4][4], 0);
}

}  // namespace
}  // namespace ss
