#pragma once
// Talking to the simulated analyser's engine directly: one command, its reply
// cut into echo, body and prompt, and the numbers in it.
#include "data/numfmt.h"
#include "sim/simanalyser.h"

#include <QtTest>

#include <complex>
#include <cstring>
#include <string>
#include <vector>

namespace simtest {

inline std::string all(const std::vector<SimReply>& replies)
{
    std::string s;
    for (const SimReply& r : replies)
        s += r.bytes;
    return s;
}

// What the analyser prints for cmd between its echo and the prompt; `ok`
// says whether the reply was framed so.
inline std::string ask(SimAnalyser& sim, const std::string& cmd, bool* ok = nullptr)
{
    const std::string reply = all(sim.receive(cmd + "\r"));
    const std::string echo = cmd + "\r\n";
    const bool framed = reply.starts_with(echo) && reply.ends_with(SimAnalyser::kPrompt);
    if (ok)
        *ok = framed;
    if (!framed)
        return reply;
    return reply.substr(echo.size(), reply.size() - echo.size() - SimAnalyser::kPrompt.size());
}

inline std::vector<std::string> lines(const std::string& body)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < body.size();) {
        const size_t end = body.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(body.substr(at));
            break;
        }
        out.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

inline std::vector<std::string> askLines(SimAnalyser& sim, const std::string& cmd)
{
    return lines(ask(sim, cmd));
}

inline double number(std::string_view text)
{
    double v = 0.0;
    if (!ParseDecimal(text, '.', v))
        return std::nan("");
    return v;
}

// "re im" as the shell prints a sample.
inline std::complex<double> sample(const std::string& line)
{
    const size_t space = line.find(' ');
    return {number(std::string_view(line).substr(0, space)), number(std::string_view(line).substr(space + 1))};
}

inline std::vector<std::complex<double>> samples(SimAnalyser& sim, const std::string& cmd)
{
    std::vector<std::complex<double>> out;
    for (const std::string& l : askLines(sim, cmd))
        out.push_back(sample(l));
    return out;
}

inline double returnLossDb(std::complex<double> s11)
{
    return -20.0 * std::log10(std::abs(s11));
}

// Little-endian values out of a binary block.
template <typename T>
T take(const std::string& bytes, size_t& at)
{
    T v{};
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

}   // namespace simtest
