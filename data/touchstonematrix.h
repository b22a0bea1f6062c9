#pragma once
// The reader's network maths: a point's matrix brought to 50 ohms on every port.
#include <complex>
#include <vector>

using TComplexL = std::complex<long double>;

// Rows i and j (0-based) of S' = A (S - G)(I - G S)^-1 A^-1, the power-wave
// renormalisation from the real references ohms[k] to 50 ohms, with
// G = diag((50 - Z) / (50 + Z)) and A = diag((50 + Z) / (2 sqrt(50 Z))).
// s is n by n, row major. False when I - G S is singular or a value is not finite.
bool RenormaliseRows(const std::vector<TComplexL>& s, const std::vector<double>& ohms, int i, int j,
                     std::vector<TComplexL>& rowI, std::vector<TComplexL>& rowJ);
