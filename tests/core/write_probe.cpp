// Writes one file the way the program does, for tests that run it as another user.
//   write_probe file PATH TEXT
//   write_probe ini PROGRAM SECTION KEY VALUE
// Exit 0 when the write succeeded, 1 with the reason on stderr when it failed.
#include "data/fileio.h"
#include "data/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string error;
    bool ok = false;
    if (argc == 4 && std::strcmp(argv[1], "file") == 0) {
        ok = WriteFileAtomically(argv[2], argv[3], &error);
    } else if (argc == 6 && std::strcmp(argv[1], "ini") == 0) {
        SetProgramPath(argv[2]);
        ok = WriteIniString(argv[3], argv[4], argv[5]);
        error = IniWriteError();
    } else {
        std::fputs("usage: write_probe file PATH TEXT | ini PROGRAM SECTION KEY VALUE\n", stderr);
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "%s\n", error.c_str());
    return ok ? 0 : 1;
}
