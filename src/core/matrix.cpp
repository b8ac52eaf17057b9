// Block real form, Gauss-Jordan inversion and product of real matrices.
#include "core/matrix.h"

#include <utility>

namespace ss {

namespace {

// Entry (i, j) of a matrix, 0 where the matrix does not reach.
template <typename M>
auto EntryOr0(const M& a, int i, int j) {
  const auto r = static_cast<std::size_t>(i), c = static_cast<std::size_t>(j);
  using T = typename M::value_type::value_type;
  return r < a.size() && c < a[r].size() ? a[r][c] : T{};
}

}  // namespace

void ComplexToRealBlock(int n, DDArray& R, int& m, const CCArray& A) {
  SizeMatrix(R, 2 * n + 1, 2 * n + 1);
  m = 2 * n;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const complex a = EntryOr0(A, i, j);
      R[i][j] = static_cast<double>(a.re);
      R[i][n + j] = static_cast<double>(-a.im);
      R[n + i][j] = static_cast<double>(a.im);
      R[n + i][n + j] = static_cast<double>(a.re);
    }
  }
}

void InvertMatrix(int n, DDArray& B, int& err, const DDArray& A) {
  err = 0;
  DDArray W;
  SizeMatrix(W, n + 1, 2 * n + 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) W[i][j] = EntryOr0(A, i, j);
    W[i][n + i] = 1;
  }
  // A is read in full before B changes, so the two may be one matrix.
  SizeMatrix(B, n + 1, n + 1);
  for (int i = 1; i <= n; ++i) {
    if (W[i][i] == 0) {
      int r = i + 1;
      while (r <= n && W[r][i] == 0) ++r;
      if (r > n) {
        err = 1;
        return;
      }
      std::swap(W[i], W[r]);
    }
    const extended p = W[i][i];
    for (int j = 1; j <= 2 * n; ++j) W[i][j] = static_cast<double>(W[i][j] / p);
    for (int k = 1; k <= n; ++k) {
      if (k == i) continue;
      const extended f = W[k][i];
      for (int j = 1; j <= 2 * n; ++j) {
        W[k][j] = static_cast<double>(W[k][j] - static_cast<extended>(W[i][j]) * f);
      }
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) B[i][j] = W[i][n + j];
  }
}

namespace {

// Whether every entry (1..rows, 1..cols) of a exists.
bool Covers(const DDArray& a, int rows, int cols) {
  if (rows < 1 || cols < 1) return true;  // no entry is read
  if (a.size() <= static_cast<std::size_t>(rows)) return false;
  for (int i = 1; i <= rows; ++i) {
    if (a[static_cast<std::size_t>(i)].size() <= static_cast<std::size_t>(cols)) return false;
  }
  return true;
}

}  // namespace

void MultiplyMatrix(int m, int k, int p, const DDArray& A, const DDArray& B, DDArray& C) {
  if (&C == &A || &C == &B || !Covers(A, m, k) || !Covers(B, k, p)) {
    // The product replaces one of its factors, or a factor is short (its missing entries count
    // as 0): work on copies sized to the product.
    DDArray a = A, b = B, product;
    SizeMatrix(a, m + 1, k + 1);
    SizeMatrix(b, k + 1, p + 1);
    MultiplyMatrix(m, k, p, a, b, product);
    C = std::move(product);
    return;
  }
  SizeMatrix(C, m + 1, p + 1);
  for (int i = 1; i <= m; ++i) {
    const double* a = A[static_cast<std::size_t>(i)].data();
    for (int j = 1; j <= p; ++j) {
      double sum = 0;
      for (int l = 1; l <= k; ++l) {
        const double b = B[static_cast<std::size_t>(l)][static_cast<std::size_t>(j)];
        sum = static_cast<double>(static_cast<extended>(b) * a[l] + sum);
      }
      C[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sum;
    }
  }
}

}  // namespace ss
