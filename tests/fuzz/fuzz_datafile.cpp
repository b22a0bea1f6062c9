// The native data file reader: any bytes give a clean verdict, and a file it
// accepts, written out again, reads back to the same sweep.
#include "data/datafile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
bool sameBits(const TVNADataFld& a, const TVNADataFld& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVNASample)) == 0;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char sep : {'.', ','}) {
        const TDataFileResult r = ParseDataFile(bytes, sep, "fuzz.csv");
        if (!r.ok) {
            if (r.errorText.empty())
                std::abort();
            continue;
        }
        TSweepRecord record;
        CommitDataFile(r, record);
        const TDataFileResult again = ParseDataFile(DataFileBytes(record, r.comment), sep, "again.csv");
        if (!again.ok)
            std::abort();
        TSweepRecord second;
        CommitDataFile(again, second);
        if (!sameBits(record.S11Data, second.S11Data) || !sameBits(record.S21Data, second.S21Data)
            || std::memcmp(&record.StartFreq, &second.StartFreq, sizeof(float)) != 0
            || std::memcmp(&record.StopFreq, &second.StopFreq, sizeof(float)) != 0)
            std::abort();
    }
    return 0;
}
