// Writes the library's version script: the frame exports and every family's
// exports, from the same tables the library is built from.
#include "KRXMOLIB.h"
#include "KrxFamilyTables.h"

#include <cstdio>

namespace {

const char* const kExports[] = {
#define KRX_FRAME_NAME_(R, Name, Params) #Name,
    KRX_FRAME_EXPORTS(KRX_FRAME_NAME_)
#undef KRX_FRAME_NAME_
#include "KrxFamilyExports.inc"
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <version-script>\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f)
        return 1;
    std::fputs("{\n  global:\n", f);
    for (const char* name : kExports)
        std::fprintf(f, "    %s;\n", name);
    std::fputs("  local: *;\n};\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
