// The settings file reader: any text parses, every key written reads back, and
// a written document parses to the same values.
#include "data/numfmt.h"
#include "data/settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::parse(text);
    static const char* const sections[] = {"show", "layout", "view", "port", "ports"};
    static const char* const keys[] = {"S11", "smith", "colors", "nr", "phiS21"};
    std::string value;
    std::int32_t number = 0;
    for (const char* s : sections)
        for (const char* k : keys)
            if (doc.value(s, k, value))
                ParseInteger(value, number);
    doc.setValue("layout", "S11", "123");
    doc.setValue("view", "colors", "2");
    const IniDocument again = IniDocument::parse(doc.serialize());
    if (!again.value("layout", "s11", value) || value != "123")
        std::abort();
    if (!again.value("VIEW", "colors", value) || value != "2")
        std::abort();
    return 0;
}
