// Block real form, Gauss-Jordan inversion and product of real matrices.
#include "core/matrix.h"

#include <utility>

namespace ss {

void ComplexToRealBlock(int n, DDArray& R, int& m, CCArray A) {
  SizeMatrix(A, n + 1, n + 1);
  SizeMatrix(R, 2 * n + 1, 2 * n + 1);
  m = 2 * n;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const complex a = A[i][j];
      R[i][j] = static_cast<double>(a.re);
      R[i][n + j] = static_cast<double>(-a.im);
      R[n + i][j] = static_cast<double>(a.im);
      R[n + i][n + j] = static_cast<double>(a.re);
    }
  }
}

void InvertMatrix(int n, DDArray& B, int& err, DDArray A) {
  err = 0;
  SizeMatrix(A, n + 1, n + 1);
  SizeMatrix(B, n + 1, n + 1);
  DDArray W;
  SizeMatrix(W, n + 1, 2 * n + 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) W[i][j] = A[i][j];
    W[i][n + i] = 1;
  }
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

void MultiplyMatrix(int m, int k, int p, DDArray A, DDArray B, DDArray& C) {
  SizeMatrix(A, m + 1, k + 1);
  SizeMatrix(B, k + 1, p + 1);
  SizeMatrix(C, m + 1, p + 1);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= p; ++j) {
      C[i][j] = 0;
      for (int l = 1; l <= k; ++l) {
        C[i][j] = static_cast<double>(static_cast<extended>(B[l][j]) * A[i][l] + C[i][j]);
      }
    }
  }
}

}  // namespace ss
