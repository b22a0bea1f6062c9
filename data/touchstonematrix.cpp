/*
 * Converts an S matrix taken against a separate resistance at each port into one against 50 ohms,
 * and gives only two of its rows. With g and a as diagonal matrices G and A, the result is A (S -
 * G)(I - G S)^-1 A^-1. RenormaliseRows builds I - G S once, and solveRow solves for one row at a
 * time instead of inverting it. s has to hold n by n values row major, n being the number of
 * resistances, each above 0.
 */
#include "data/touchstonematrix.h"

#include <cmath>
#include <cstddef>

namespace {

// Solves x X = b for the row x, X n by n row major, by elimination with
// partial pivoting on the transpose.
bool solveRow(std::vector<TComplexL> x, std::vector<TComplexL>& b, size_t n)
{
    // columns of X are the equations: work on T = X^T, T y = b
    const auto t = [&](size_t r, size_t c) -> TComplexL& { return x[c * n + r]; };
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::abs(t(r, col)) > std::abs(t(pivot, col)))
                pivot = r;
        // The largest candidate is zero, so X is singular and the row has no unique solution.
        if (std::abs(t(pivot, col)) == 0.0L)
            return false;
        if (pivot != col) {
            for (size_t c = 0; c < n; ++c)
                std::swap(t(pivot, c), t(col, c));
            // b has to move with its equation.
            std::swap(b[pivot], b[col]);
        }
        for (size_t r = col + 1; r < n; ++r) {
            const TComplexL f = t(r, col) / t(col, col);
            if (f == TComplexL{})
                continue;
            for (size_t c = col; c < n; ++c)
                t(r, c) -= f * t(col, c);
            b[r] -= f * b[col];
        }
    }
    // Runs from the last unknown up, so every b[c] with c > r already holds its solution.
    for (size_t r = n; r-- > 0;) {
        TComplexL sum = b[r];
        for (size_t c = r + 1; c < n; ++c)
            sum -= t(r, c) * b[c];
        b[r] = sum / t(r, r);
    }
    return true;
}

}   // namespace

bool RenormaliseRows(const std::vector<TComplexL>& s, const std::vector<double>& ohms, int i, int j,
                     std::vector<TComplexL>& rowI, std::vector<TComplexL>& rowJ)
{
    const size_t n = ohms.size();
    std::vector<long double> g(n), a(n);
    for (size_t k = 0; k < n; ++k) {
        const long double z = ohms[k];
        // 75 ohms gives g = -25 / 125 = -0.2. 50 ohms gives g = 0 and a = 1, so with 50 ohms at
        // every port the rows come out as they went in.
        g[k] = (50.0L - z) / (50.0L + z);
        a[k] = (50.0L + z) / (2.0L * std::sqrt(50.0L * z));
    }
    std::vector<TComplexL> x(n * n);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            x[r * n + c] = (r == c ? 1.0L : 0.0L) - g[r] * s[r * n + c];
    const auto row = [&](size_t r, std::vector<TComplexL>& out) {
        out.assign(n, {});
        for (size_t c = 0; c < n; ++c)
            out[c] = s[r * n + c] - (r == c ? g[r] : 0.0L);
        if (!solveRow(x, out, n))
            return false;
        for (size_t c = 0; c < n; ++c) {
            out[c] *= a[r] / a[c];
            if (!std::isfinite(out[c].real()) || !std::isfinite(out[c].imag()))
                return false;
        }
        return true;
    };
    return row(static_cast<size_t>(i), rowI) && row(static_cast<size_t>(j), rowJ);
}
