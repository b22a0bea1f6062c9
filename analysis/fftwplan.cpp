/*
 * Builds FFTW plans with their buffers and reuses them while the length stays the same. Prepare()
 * has to come first, then the caller fills the spectrum and runs Execute().
 */
#include "analysis/fftwplan.h"

#include <algorithm>
#include <mutex>

namespace fftwplan {
namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

}   // namespace

fftw_complex* CachedPlan::Prepare(int n)
{
    if (m_plan != nullptr && m_n == n)
        return m_spectrum.get();
    // The old plan points into the old buffers, so it goes before they are replaced.
    release();
    m_n = n;
    m_spectrum.reset(fftw_alloc_complex(static_cast<size_t>(m_real ? n / 2 + 1 : n)));
    m_signal.reset(m_real ? fftw_alloc_real(static_cast<size_t>(n)) : nullptr);
    // release() has let go of this non-recursive mutex by now; calling it under the lock would
    // deadlock.
    const std::lock_guard<std::mutex> lock(plannerMutex());
    m_plan = m_real ? fftw_plan_dft_c2r_1d(n, m_spectrum.get(), m_signal.get(), FFTW_ESTIMATE)
                    : fftw_plan_dft_1d(n, m_spectrum.get(), m_spectrum.get(), m_sign, FFTW_ESTIMATE);
    return m_spectrum.get();
}

void CachedPlan::release()
{
    if (m_plan == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(plannerMutex());
    fftw_destroy_plan(m_plan);
    m_plan = nullptr;
}

int smoothLength(int n)
{
    // Tries each length upwards: 7 gives 8, 13 gives 15.
    for (int m = std::max(n, 1);; ++m) {
        int rest = m;
        for (int p : {2, 3, 5})
            while (rest % p == 0)
                rest /= p;
        if (rest == 1)
            return m;
    }
}

}   // namespace fftwplan
