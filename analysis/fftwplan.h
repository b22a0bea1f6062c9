#pragma once
// FFTW plans kept per thread for the time-domain code: planning and touching
// fresh memory take longer than the transform itself.
#include <fftw3.h>

#include <memory>

namespace fftwplan {

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
template <class T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

// A plan and its buffers, kept while the size stays. A real plan turns n / 2 + 1
// bins into n samples; a complex one turns n bins in place, FFTW_BACKWARD
// (+j, as numpy's ifft without its 1/n) or FFTW_FORWARD.
class CachedPlan {
public:
    explicit CachedPlan(bool real, int sign = FFTW_BACKWARD) : m_real(real), m_sign(sign) {}
    ~CachedPlan() { release(); }
    CachedPlan(const CachedPlan&) = delete;
    CachedPlan& operator=(const CachedPlan&) = delete;

    // The spectrum to fill.
    fftw_complex* Prepare(int n);
    void Execute() const { fftw_execute(m_plan); }
    const double* Signal() const { return m_signal.get(); }

private:
    void release();

    bool m_real;
    int m_sign;
    int m_n = 0;
    fftw_plan m_plan = nullptr;
    FftwBuffer<fftw_complex> m_spectrum;
    FftwBuffer<double> m_signal;
};

// A length of at least n with no prime factor above 5, which FFTW transforms fastest.
int smoothLength(int n);

}   // namespace fftwplan
