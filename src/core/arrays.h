// Growable 1-based arrays of the sounding core. Element 0 exists, starts at 0 and is never used;
// resizing keeps what the array held up to the new size and fills new elements with 0.
#pragma once

#include <vector>

#include "core/complex.h"

namespace ss {

using DArray = std::vector<double>;   // doubles
using DDArray = std::vector<DArray>;  // real matrix, outer index = row
using CArray = std::vector<complex>;  // complex values
using CCArray = std::vector<CArray>;  // complex matrix, outer index = row

// Sizes a matrix to rows by cols, keeping existing entries (like SetLength on both levels).
template <typename M>
void SizeMatrix(M& m, int rows, int cols) {
  m.resize(rows < 0 ? 0 : static_cast<std::size_t>(rows));
  for (auto& row : m) row.resize(cols < 0 ? 0 : static_cast<std::size_t>(cols));
}

// Sizes a growable array to n entries (never below 0).
template <typename A>
void SizeArray(A& a, int n) {
  a.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
}

}  // namespace ss
