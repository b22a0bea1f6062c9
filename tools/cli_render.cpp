// velquor-cli render: a data file's sweep drawn by the program's own drawing code.
#include "tools/cli_common.h"

#include <iostream>

namespace cli {

int RunRender(int, char**)
{
    Error("render is not available yet");
    return kUsage;
}

} // namespace cli
