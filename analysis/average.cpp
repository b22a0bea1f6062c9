/*
 * Keeps the last sweeps in a list, oldest first, and gives back their complex mean after each new
 * one. add() first drops the history if the new sweep's shape differs, then makes room, appends,
 * and averages each trace through meanInto(). The list never holds more than m_depth sweeps,
 * because both setDepth() and add() trim it.
 */
#include "analysis/average.h"

#include <algorithm>
#include <complex>

SweepAverager::SweepAverager(int depth)
{
    setDepth(depth);
}

void SweepAverager::setDepth(int depth)
{
    m_depth = std::clamp(depth, 1, kMaxAverageDepth);
    if (count() > m_depth)
        m_sweeps.erase(m_sweeps.begin(), m_sweeps.end() - m_depth);
}

void SweepAverager::clear()
{
    m_sweeps.clear();
}

bool SweepAverager::sameShape(const TSweepRecord& sweep) const
{
    if (m_sweeps.empty())
        return true;
    const TSweepRecord& last = m_sweeps.back();
    return last.Points() == sweep.Points() && last.S21Data.size() == sweep.S21Data.size()
           && last.StartFreq == sweep.StartFreq && last.StopFreq == sweep.StopFreq && last.StartHz == sweep.StartHz
           && last.StopHz == sweep.StopHz && last.FreqHz == sweep.FreqHz && last.HasS21 == sweep.HasS21;
}

namespace {

// Summed in double in order oldest to newest, so the mean does not depend on
// how the ring was filled.
void meanInto(const std::vector<TSweepRecord>& sweeps, TVNADataFld TSweepRecord::*trace, TVNADataFld& out)
{
    std::vector<std::complex<double>> sum(out.size());
    for (const TSweepRecord& s : sweeps) {
        const TVNADataFld& t = s.*trace;
        for (size_t i = 0; i < sum.size() && i < t.size(); ++i)
            sum[i] += std::complex<double>(t[i].re, t[i].im);
    }
    const double n = static_cast<double>(sweeps.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {static_cast<float>(sum[i].real() / n), static_cast<float>(sum[i].imag() / n)};
}

}   // namespace

TSweepRecord SweepAverager::add(const TSweepRecord& sweep)
{
    if (!sameShape(sweep))
        m_sweeps.clear();
    // One removal is enough since the list never exceeds the depth: at depth 3, the fourth sweep
    // pushes out the first.
    if (count() == m_depth)
        m_sweeps.erase(m_sweeps.begin());
    m_sweeps.push_back(sweep);
    if (m_depth == 1)
        return sweep;
    // The copy supplies the newest sweep's frequencies and other fields; only the trace values are
    // replaced below.
    TSweepRecord mean = sweep;
    meanInto(m_sweeps, &TSweepRecord::S11Data, mean.S11Data);
    if (sweep.HasS21)
        meanInto(m_sweeps, &TSweepRecord::S21Data, mean.S21Data);
    return mean;
}
