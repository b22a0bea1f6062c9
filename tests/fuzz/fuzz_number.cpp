// The typed-number conversions: anything in, a clean yes or no out, and every
// accepted value survives the data file's long form.
#include "data/numfmt.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char sep : {'.', ','}) {
        float v = 0.0f;
        if (ParseDecimal(text, sep, v)) {
            if (!std::isfinite(v))
                std::abort();
            float back = 0.0f;
            if (!ParseDecimal(FormatLong(v), '.', back) || std::memcmp(&back, &v, sizeof v) != 0)
                std::abort();
            const std::string shown = FormatFixed(v, 3, 5, sep);
            if (shown.size() < 5)
                std::abort();
        }
    }
    std::int32_t n = 0;
    ParseInteger(text, n);
    return 0;
}
