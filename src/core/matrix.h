// Real-matrix routines used to handle 2x2 complex tensors as 4x4 real block matrices.
// All matrices are 1-based; row 0 and column 0 are never read or written.
#pragma once

#include "core/arrays.h"

namespace ss {

// Inputs are read, never changed, and entries missing in them count as 0; an output may be the
// same matrix as an input.

// Real form of the complex n by n matrix A: R (2n+1 by 2n+1) with blocks [Re -Im; Im Re];
// m receives 2n.
void ComplexToRealBlock(int n, DDArray& R, int& m, const CCArray& A);

// Gauss-Jordan inverse of the n by n matrix A into B (sized n+1 by n+1, existing entries kept).
// Rows are exchanged only when a pivot is exactly 0 (with the first row below that has a
// non-zero entry in the pivot column), so every matrix the plain elimination handles gives the
// same bits. err is 1 when no such row exists (A singular); B is then only sized.
void InvertMatrix(int n, DDArray& B, int& err, const DDArray& A);

// C (m+1 by p+1) = A (m by k) times B (k by p); each partial sum is stored at double precision.
void MultiplyMatrix(int m, int k, int p, const DDArray& A, const DDArray& B, DDArray& C);

}  // namespace ss
