// The settings file: the start-up keys of krx.ini (presence, language,
// version, project file, keypad, expert mode) read through one profile,
// against one read and parse of the same file. Target: the start-up reads
// cost at most twice the single parse.
#include "IniDocument.h"
#include "PrivateProfile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A folder holding a krx.ini as the program writes it, with four
// manager sections of three programs each.
struct IniFolder {
    std::filesystem::path dir;
    std::string file;
    IniFolder() {
        char tmpl[] = "/tmp/axiora-ini-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        file = (dir / "krx.ini").string();
        std::ofstream f(file, std::ios::binary);
        f << "; Axiora v3 settings\r\n[KRX]\r\nLANGUAGE=KOR\r\nKEYPAD=ON\r\nEXPERT=OFF\r\nVERSION=3.0.0.0\r\n"
             "PRJ_FILE=.\\WorkData\\Default.wkp\r\n";
        for (const char* p : {"PCI", "nWIO", "RTEX", "MECH"}) {
            f << "\r\n[" << p << "_MANAGER]\r\nMANAGER_CNT=3\r\n";
            for (int k = 1; k <= 3; ++k)
                f << p << "_PATH_MANAGER" << k << "=C:\\Tools\\" << p << k << ".exe\r\n"
                  << p << "_MANAGER" << k << "=" << p << " tool " << k << "\r\n";
        }
    }
    ~IniFolder() { std::filesystem::remove_all(dir); }
};

const IniFolder& folder() {
    static IniFolder f;
    return f;
}

void BM_IniParseOnce(benchmark::State& state) {
    const IniFolder& f = folder();
    for (auto _ : state) {
        ini::Document doc = ini::Document::load(f.file, 4u << 20);
        benchmark::DoNotOptimize(doc);
    }
}

// One profile, as the start-up code holds it, and the keys it reads.
void BM_IniStartupReads(benchmark::State& state) {
    const IniFolder& f = folder();
    for (auto _ : state) {
        PrivateProfile ini(f.file);
        benchmark::DoNotOptimize(ini.exists());
        benchmark::DoNotOptimize(ini.getString("KRX", "LANGUAGE", "ENG", 4));
        benchmark::DoNotOptimize(ini.getString("KRX", "VERSION", "1.0.0.0", 257));
        benchmark::DoNotOptimize(ini.getString("KRX", "PRJ_FILE", ".\\WorkData\\Default.wkp", 260));
        benchmark::DoNotOptimize(ini.getString("KRX", "KEYPAD", "ON", 4));
        benchmark::DoNotOptimize(ini.getString("KRX", "EXPERT", "OFF", 4));
    }
}

} // namespace

BENCHMARK(BM_IniParseOnce);
BENCHMARK(BM_IniStartupReads);
