/*
 * Exercises WorkDataFiles, which reads and writes a 1084-byte project file naming a device
 * platform and a work-data path, and per-platform work-data files made of a 408-byte header
 * followed by that platform's block of the shared WorkDataImage. Each test starts from a zeroed
 * image, a cleared page registry and English prompts. Every message box goes to the Message hook,
 * which records it and answers with `answer`. Tests build files byte by byte, call the startup,
 * load, save and menu entry points, then check the disk, the image bytes, the globals and the
 * prompts collected.
 */
#include "DataPaths.h"
#include "ProcessValues.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include "TempDirs.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One message box requested by the code under test: its text and the mode passed with it, 0 for
// the notices seen here and 1 for the yes/no questions.
struct Prompt {
    std::string text;
    int mode;
};

// The temporary folders come from TempDirsTest, and the expectations show that datapaths resolves
// the data folder to dirs.data().
class WorkDataTest : public axtest::TempDirsTest {
protected:
    // A fresh object per test, wired in SetUp.
    WorkDataFiles files;
    // Every prompt in call order; tests clear it between cases so counts cover only the latest
    // call.
    std::vector<Prompt> prompts;
    // The Message hook returns this value: 6 lets the commands proceed and 7 stops them, as the
    // cancel tests show.
    int answer = 6;
    // A copy is taken before SetUp clears the registry, so callbacks that capture locals of a
    // finished test are never called later.
    WorkPageRegistry savedRegistry;

    void TearDown() override { PageRegistry() = savedRegistry; }

    void SetUp() override {
        // The image is a global shared by all tests, so zeroing it means any nonzero byte seen
        // afterwards came from the code under test.
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        savedRegistry = PageRegistry();
        // Empty reset and default-config callbacks make resets do nothing unless a test installs a
        // counter.
        PageRegistry().pageReset = {};
        PageRegistry().defaultConfig = {};
        // Platform 0 with no pending changes is the start state every expectation assumes.
        DevicePlatform = 0;
        PlatformChanged = 0;
        WorkDataModified = 0;
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
        files.IniFilePath = datapaths::iniFilePath();
        // The prompt is recorded and the current answer returned, so one test can decline and then
        // confirm.
        files.hooks.Message = [this](const std::string& text, int mode) {
            prompts.push_back({text, mode});
            return answer;
        };
    }

    // Path of a file in the WorkData folder under the data folder, where the default project and
    // platform files live.
    fs::path work(const char* name) const { return dirs.data() / "WorkData" / name; }
    // Any existing file is replaced; the temporary stream flushes and closes at the end of the
    // statement.
    static void writeBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A valid project file naming a platform and a work-data path.
    static std::string projectFile(int platform, const std::string& path) {
        // Bytes 0 and 2 are the header, byte 404 is the platform, and the path starts at byte 420,
        // ended by the zero fill. A platform of -1 is stored as byte 0xFF. A path longer than the
        // 664 bytes after 420 would grow the string past 1084, which the long-project case shows
        // is rejected.
        std::string b(1084, '\0');
        b[0] = 1;
        b[2] = 1;
        b[404] = static_cast<char>(platform);
        b.replace(420, path.size(), path);
        return b;
    }
    static std::string workDataFile(int platform, char fill) {
        // The block is filled with one byte so a single sample shows which file it came from. For
        // platform 0 the file is 408 + 237480 = 237888 bytes.
        std::string b(408 + workdata::blockSize(platform), fill);
        std::fill(b.begin(), b.begin() + 408, '\0');
        b[0] = 1;
        b[2] = 1;
        return b;
    }
    // Points the files object at WorkData/Default.wkp and writes the given bytes there.
    void useProject(const std::string& bytes) {
        files.ProjectFilePath = work("Default.wkp").string();
        writeBytes(work("Default.wkp"), bytes);
    }
};

TEST_F(WorkDataTest, LayoutOffsetsAndTailOfEveryBlock) {
    // Each row gives the block size, the configuration offset, the first axis record and the
    // page-common offset. Record 63 lies 63 × 2192 bytes past the first, e.g. 88872 + 138096 =
    // 226968 for platform 0.
    struct Case {
        int platform;
        size_t size, config, records, common;
    } cases[] = {{0, 237480, 816, 88872, 229160},
                 {1, 1110840, 408, 962232, 1102520},
                 {2, 237992, 816, 89384, 229672},
                 {3, 237992, 816, 89384, 229672}};
    for (const Case& c : cases) {
        ByteView b = WorkDataBlock(c.platform);
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(workdata::configImageOffset(c.platform), c.config);
        EXPECT_EQ(workdata::axisRecordOffset(c.platform, 63), c.records + 63 * 2192);
        EXPECT_EQ(workdata::pageCommonOffset(c.platform), c.common);
        // The two tail fields depend only on the block size: for platform 0, 237480 − 416 = 237064
        // and 237480 − 408 = 237072.
        EXPECT_EQ(workdata::activePageOffset(c.size), c.size - 416);
        EXPECT_EQ(workdata::openPagesMaskOffset(c.size), c.size - 408);
    }
    // Platforms outside 0..3 give an empty view rather than another platform's block.
    EXPECT_EQ(WorkDataBlock(4).size(), 0u);
    EXPECT_EQ(WorkDataBlock(-1).size(), 0u);
}

// Without krx.ini, startup returns 0, takes the default project path and creates the WorkData
// folder, all without a prompt.
TEST_F(WorkDataTest, StartWithoutSettingsUsesTheDefaultProjectPath) {
    EXPECT_EQ(files.LoadStartupSettings(), 0);
    EXPECT_EQ(files.ProjectFilePath, (dirs.data() / "WorkData" / "Default.wkp").string());
    EXPECT_TRUE(fs::is_directory(dirs.data() / "WorkData"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WorkDataTest, StoredPathsAreMappedIntoTheDataFolder) {
    const std::string d = dirs.data().string();
    // Windows-style and relative paths that pass through a WorkData folder are placed under the
    // data folder's WorkData, keeping only the file name.
    EXPECT_EQ(datapaths::mapStoredPath(".\\WorkData\\Default.wkp"), d + "/WorkData/Default.wkp");
    EXPECT_EQ(datapaths::mapStoredPath("C:\\Program Files\\Axiora\\WorkData\\RTEX.wkx"), d + "/WorkData/RTEX.wkx");
    EXPECT_EQ(datapaths::mapStoredPath("WorkData/NWIO.wkx"), d + "/WorkData/NWIO.wkx");
    // An absolute path with no WorkData component, and the empty string, pass through unchanged.
    EXPECT_EQ(datapaths::mapStoredPath("/elsewhere/p.wkp"), "/elsewhere/p.wkp");
    EXPECT_EQ(datapaths::mapStoredPath(""), "");
    EXPECT_EQ(datapaths::storedWorkDataPath("/short/PCI.wkx"), "/short/PCI.wkx");
    // A short absolute path is stored as it is, while this 310-character one is stored as the
    // relative WorkData name.
    EXPECT_EQ(datapaths::storedWorkDataPath("/" + std::string(300, 'x') + "/MECH.wkx"), "WorkData/MECH.wkx");
}

TEST_F(WorkDataTest, PrjFileInSettingsIsHonoured) {
    fs::create_directories(dirs.data() / "other");
    // PRJ_FILE is resolved against the data folder, and the project names an old Windows path that
    // maps to WorkData/RTEX.wkx.
    writeBytes(dirs.data() / "krx.ini", "[KRX]\r\nPRJ_FILE=.\\other\\My.wkp\r\n");
    writeBytes(dirs.data() / "other" / "My.wkp", projectFile(2, "C:\\Old\\WorkData\\RTEX.wkx"));
    writeBytes(work("RTEX.wkx"), workDataFile(2, 'r'));
    // A return of 1 means a project and its work data were loaded.
    EXPECT_EQ(files.LoadStartupSettings(), 1);
    EXPECT_EQ(files.ProjectFilePath, (dirs.data() / "other" / "My.wkp").string());
    EXPECT_EQ(DevicePlatform.load(), 2);
    EXPECT_EQ(files.WorkDataFilePath, work("RTEX.wkx").string());
    EXPECT_EQ(WorkDataImage.Rtex[0], 'r');
    EXPECT_EQ(WorkDataImage.Rtex[sizeof WorkDataImage.Rtex - 1], 'r');
    // Only the named platform's block is written; the PCI block stays zero.
    EXPECT_EQ(WorkDataImage.Pci[0], 0);
}

TEST_F(WorkDataTest, PrjFileNamingAFolderCountsAsMissing) {
    // A folder at the default project path counts as no project: 0 and no prompt.
    fs::create_directories(dirs.data() / "WorkData" / "Default.wkp");
    EXPECT_EQ(files.LoadStartupSettings(), 0);
    EXPECT_TRUE(prompts.empty());
}

// A path read from a file may name anything: what is not a regular file
// counts as missing, and nothing waits for a writer or reads for ever.
TEST_F(WorkDataTest, PathsNamingNoRegularFileCountAsMissing) {
    const fs::path fifo = dirs.root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dirs.root() / "folder");
    int resets = 0;
    PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
    // A FIFO, a folder and an endless device each count as missing: no prompt, the path kept, and
    // one P2P reset for the platform's defaults.
    for (const fs::path& target : {fifo, dirs.root() / "folder", fs::path("/dev/zero")}) {
        SCOPED_TRACE(target.string());
        prompts.clear();
        resets = 0;
        useProject(projectFile(0, target.string()));
        files.LoadProjectFile(files.ProjectFilePath);
        EXPECT_TRUE(prompts.empty());
        // The named path is still kept as the work-data path, though nothing was read from it.
        EXPECT_EQ(files.WorkDataFilePath, target.string());
        EXPECT_EQ(resets, 1) << "the platform's defaults";
    }
    // The settings naming a FIFO as the project file: no project file.
    writeBytes(dirs.data() / "krx.ini", "[KRX]\r\nPRJ_FILE=" + fifo.string() + "\r\n");
    EXPECT_EQ(files.LoadStartupSettings(), 0);
    // The setting's path is still taken as the project path, and the FIFO is neither read nor
    // removed.
    EXPECT_EQ(files.ProjectFilePath, fifo.string());
    EXPECT_TRUE(fs::exists(fifo));
}

// Only the program's own folder has damaged files renamed; a file elsewhere
// that a project file names gets the notice and is left as it was.
TEST_F(WorkDataTest, OnlyDamagedFilesInsideWorkDataAreSetAside) {
    const fs::path outside = dirs.root() / "notes.txt";
    writeBytes(outside, "not work data");
    useProject(projectFile(0, outside.string()));
    int resets = 0;
    PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
    files.LoadProjectFile(files.ProjectFilePath);
    ASSERT_EQ(prompts.size(), 1u);
    // The notice names the path and the size found, 13 bytes for "not work data", and says nothing
    // of renaming.
    EXPECT_NE(prompts[0].text.find(outside.string() + " is damaged: 13 bytes"), std::string::npos) << prompts[0].text;
    EXPECT_EQ(prompts[0].text.find("renamed"), std::string::npos) << prompts[0].text;
    EXPECT_EQ(axtest::readFile(outside), "not work data");
    EXPECT_FALSE(fs::exists(outside.string() + ".damaged"));
    EXPECT_EQ(resets, 1) << "the platform's defaults";

    // The same file inside WorkData, through a path that leaves and re-enters it.
    prompts.clear();
    writeBytes(work("PCI.wkx"), "not work data");
    // The ".." is resolved before the inside-WorkData check, so this file counts as inside and
    // becomes PCI.wkx.damaged.
    useProject(projectFile(0, (dirs.data() / "WorkData" / ".." / "WorkData" / "PCI.wkx").string()));
    files.LoadProjectFile(files.ProjectFilePath);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].text.find("has been renamed"), std::string::npos) << prompts[0].text;
    EXPECT_FALSE(fs::exists(work("PCI.wkx")));
    EXPECT_TRUE(fs::exists(work("PCI.wkx.damaged")));
}

// Temporary files of saves cut off before their rename go at the next save
// of that file and at start; one still being written stays.
TEST_F(WorkDataTest, LeftoversOfCutOffSavesAreRemoved) {
    auto leftover = [](const fs::path& folder, const std::string& name) {
        // Leftover names are a dot, the target file's name, then the save suffix with a random
        // tag.
        const fs::path p = folder / ("." + name + ".axiora-save-AbC123");
        std::ofstream(p, std::ios::binary) << "half";
        return p;
    };
    const fs::path wd = dirs.data() / "WorkData";
    const fs::path project = leftover(wd, "Default.wkp");
    const fs::path pci = leftover(wd, "PCI.wkx");
    const fs::path ini = leftover(dirs.data(), "krx.ini");
    const fs::path other = leftover(wd, "RTEX.wkx");
    const fs::path busy = leftover(wd, "MECH.wkx");
    // An exclusive flock marks this leftover as a save still in progress, so the cleanup must skip
    // it.
    const int busyFd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busyFd, 0);
    ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);
    // Lacking the leading dot and a target name, this does not match the leftover pattern, so it
    // must survive every sweep.
    const fs::path mine = dirs.data() / "keep.axiora-save-AbC123";  // not our pattern
    std::ofstream(mine) << "user's";

    files.ProjectFilePath = work("Default.wkp").string();
    // With platform 0 the save writes PCI.wkx and removes only that file's leftover.
    ASSERT_EQ(files.SaveWorkDataFile(), 1);
    EXPECT_FALSE(fs::exists(pci));
    EXPECT_TRUE(fs::exists(other)) << "another file's leftover waits for its own save";
    ASSERT_EQ(files.SaveProjectFile(), 1);
    EXPECT_FALSE(fs::exists(project));

    // Startup sweeps both folders: the ini's and RTEX's leftovers go, the locked one and the
    // user's file stay.
    EXPECT_EQ(files.LoadStartupSettings(), 1);
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(busy)) << "a save in progress keeps its file";
    EXPECT_TRUE(fs::exists(mine));
    ::close(busyFd);
}

TEST_F(WorkDataTest, SaveWritesTheProjectAndEveryPlatformsFile) {
    files.ProjectFilePath = work("Default.wkp").string();
    struct Case {
        int platform;
        const char* name;
        size_t size;
    } cases[] = {{0, "PCI.wkx", 237888}, {1, "NWIO.wkx", 1111248}, {2, "RTEX.wkx", 238400}, {3, "MECH.wkx", 238400}};
    for (const Case& c : cases) {
        DevicePlatform = c.platform;
        WorkDataBlock(c.platform).setI32(1000, 7 + c.platform);
        EXPECT_EQ(files.SaveWorkDataFile(), 1);
        std::string bytes = axtest::readFile(work(c.name));
        ASSERT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x01\x00", 4));
        EXPECT_EQ(bytes.substr(4, 404), std::string(404, '\0'));
        // A value set at block offset 1000 appears at file offset 1408, after the header, with its
        // first byte holding the small value.
        EXPECT_EQ(bytes[408 + 1000], 7 + c.platform);
    }
    DevicePlatform = 0;
    EXPECT_EQ(files.SaveProjectFile(), 1);
    std::string p = axtest::readFile(work("Default.wkp"));
    ASSERT_EQ(p.size(), 1084u);
    EXPECT_EQ(p.substr(0, 4), std::string("\x01\x00\x01\x00", 4));
    EXPECT_EQ(p[404], 0);
    // The path is read as a C string from offset 420, so the byte after it must be zero.
    std::string path = p.c_str() + 420;
    EXPECT_EQ(path, work("PCI.wkx").string());
    EXPECT_EQ(p[420 + path.size()], '\0');
    // Saving again writes the same bytes.
    EXPECT_EQ(files.SaveProjectFile(), 1);
    // Saving twice gives identical bytes, so nothing in the file depends on when it was written.
    EXPECT_EQ(axtest::readFile(work("Default.wkp")), p);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WorkDataTest, ProjectOfPlatformTwoLoadsRtexBlock) {
    useProject(projectFile(2, work("RTEX.wkx").string()));
    writeBytes(work("RTEX.wkx"), workDataFile(2, 'x'));
    files.LoadProjectFile(files.ProjectFilePath);
    EXPECT_EQ(DevicePlatform.load(), 2);
    EXPECT_EQ(WorkDataImage.Rtex[100], 'x');
    // Only the block of the named platform is filled.
    EXPECT_EQ(WorkDataImage.Mech[100], 0);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WorkDataTest, MissingProjectFileShowsNoticeAndReloadsFromMemory) {
    // A former load named RTEX; the project file is gone since.
    useProject(projectFile(2, work("RTEX.wkx").string()));
    writeBytes(work("RTEX.wkx"), workDataFile(2, 'a'));
    files.LoadProjectFile(files.ProjectFilePath);
    fs::remove(work("Default.wkp"));
    writeBytes(work("RTEX.wkx"), workDataFile(2, 'b'));
    DevicePlatform = 0;
    // Once the project file is gone, the load shows the notice in mode 0, restores the platform 2
    // the earlier load named, and rereads that work-data file, now holding 'b'.
    files.LoadProjectFile(files.ProjectFilePath);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "WorkData file does not exist.");
    EXPECT_EQ(prompts[0].mode, 0);
    EXPECT_EQ(DevicePlatform.load(), 2);
    EXPECT_EQ(WorkDataImage.Rtex[0], 'b');
}

TEST_F(WorkDataTest, MissingWorkDataFileResetsThePlatform) {
    std::vector<int> order, reloaded;
    int configPlatform = -1;
    size_t configSize = 0;
    // Each page gets a recorder so the test sees which pages reset and in what order.
    for (int i = 0; i < PageSheetCount; ++i) PageRegistry().pageReset[i] = [&order, i] { order.push_back(i); };
    files.hooks.ReloadPage = [&](int page) { reloaded.push_back(page); };
    for (int p = 0; p < 4; ++p)
        PageRegistry().defaultConfig[p] = [&configPlatform, &configSize, p](uint8_t* image, size_t size) {
            configPlatform = p;
            configSize = size;
            EXPECT_EQ(image, WorkDataImage.Nwio + 408);
        };
    useProject(projectFile(1, work("NWIO.wkx").string()));
    files.LoadProjectFile(files.ProjectFilePath);
    EXPECT_EQ(DevicePlatform.load(), 1);
    // With no NWIO.wkx, pages reset in this fixed order and the ReloadPage hook is called in the
    // same order.
    EXPECT_EQ(order, (std::vector<int>{5, 4, 6, 7, 8, 13, 14}));
    EXPECT_EQ(reloaded, order);
    EXPECT_EQ(configPlatform, 1);
    // The defaults get the configuration section: it starts at Nwio + 408 and its size, 961824, is
    // the span from offset 408 up to the first axis record at 962232.
    EXPECT_EQ(configSize, 961824u);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WorkDataTest, ConfigPageDefaultReplacesTheConfigurationDefaults) {
    bool direct = false;
    // When ConfigPageDefault returns true, ResetWorkData does not call the platform's
    // defaultConfig callback.
    files.hooks.ConfigPageDefault = [] { return true; };
    PageRegistry().defaultConfig[0] = [&](uint8_t*, size_t) { direct = true; };
    files.ResetWorkData();
    EXPECT_FALSE(direct);
}

TEST_F(WorkDataTest, DamagedFilesAreSetAsideAndNotLoaded) {
    struct Case {
        const char* what;
        std::string project;
        std::string work;
        const char* damaged;  // file expected to be set aside
        const char* sizes;    // "<size> bytes, <expected> expected"
    };
    std::string pciPath = work("PCI.wkx").string();
    std::string goodWork = workDataFile(0, 'w');
    // Header bytes other than 0 and 2 must be zero, and byte 2 must be 1, so one changed byte
    // rejects an otherwise full-size file.
    std::string badHeader = goodWork;
    badHeader[2] = 2;
    std::string reserved = goodWork;
    reserved[200] = 1;
    // The cases damage one file each: by size, a changed byte 0 in the project, platforms outside
    // 0..3, or the work-data header. The notice must give the size found against the expected 1084
    // or 237888.
    Case cases[] = {
        {"short project", projectFile(0, pciPath).substr(0, 1000), goodWork, "Default.wkp", "1000 bytes, 1084 expected"},
        {"long project", projectFile(0, pciPath) + "x", goodWork, "Default.wkp", "1085 bytes, 1084 expected"},
        {"foreign project", "\x02" + projectFile(0, pciPath).substr(1), goodWork, "Default.wkp", "1084 bytes, 1084 expected"},
        {"platform 4", projectFile(4, pciPath), goodWork, "Default.wkp", "1084 bytes, 1084 expected"},
        {"platform -1", projectFile(-1, pciPath), goodWork, "Default.wkp", "1084 bytes, 1084 expected"},
        {"short work data", projectFile(0, pciPath), goodWork.substr(0, 5000), "PCI.wkx", "5000 bytes, 237888 expected"},
        {"long work data", projectFile(0, pciPath), goodWork + "x", "PCI.wkx", "237889 bytes, 237888 expected"},
        {"work data header", projectFile(0, pciPath), badHeader, "PCI.wkx", "237888 bytes, 237888 expected"},
        {"work data reserved", projectFile(0, pciPath), reserved, "PCI.wkx", "237888 bytes, 237888 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // Image and old .damaged files are cleared so each case's renaming and loading are checked
        // afresh.
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        fs::remove(work("Default.wkp.damaged"));
        fs::remove(work("PCI.wkx.damaged"));
        useProject(c.project);
        writeBytes(work("PCI.wkx"), c.work);
        int resets = 0;
        PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
        files.LoadProjectFile(files.ProjectFilePath);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_NE(prompts[0].text.find(work(c.damaged).string()), std::string::npos) << prompts[0].text;
        EXPECT_NE(prompts[0].text.find(c.sizes), std::string::npos) << prompts[0].text;
        EXPECT_FALSE(fs::exists(work(c.damaged)));
        EXPECT_TRUE(fs::exists(work((std::string(c.damaged) + ".damaged").c_str())));
        EXPECT_EQ(WorkDataImage.Pci[100], 0) << "nothing of a damaged file is loaded";
        // A damaged work-data file still leads to one P2P reset, i.e. the platform's defaults.
        if (std::string(c.damaged) == "PCI.wkx") {
            EXPECT_EQ(resets, 1);
        }
        // Whatever is damaged, the platform stays a valid index.
        EXPECT_GE(DevicePlatform.load(), 0);
        EXPECT_LE(DevicePlatform.load(), 3);
    }
}

TEST_F(WorkDataTest, BindingReadLeavesTheBlockWhenTheFileIsMissingOrDamaged) {
    int resets = 0;
    PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
    WorkDataImage.Mech[5] = 'k';
    using R = WorkDataFiles::ReadResult;
    // ReadWorkDataFile changes the block only when it returns Loaded, and none of its results
    // resets a page.
    EXPECT_EQ(files.ReadWorkDataFile(3, work("MECH.wkx").string()), R::Missing);
    EXPECT_EQ(WorkDataImage.Mech[5], 'k');
    writeBytes(work("MECH.wkx"), workDataFile(3, 'n').substr(0, 1000));
    EXPECT_EQ(files.ReadWorkDataFile(3, work("MECH.wkx").string()), R::Damaged);
    EXPECT_EQ(WorkDataImage.Mech[5], 'k');
    // Only the damaged read gives a notice; the missing one stays silent.
    EXPECT_EQ(prompts.size(), 1u);
    writeBytes(work("MECH.wkx"), workDataFile(3, 'n'));
    EXPECT_EQ(files.ReadWorkDataFile(3, work("MECH.wkx").string()), R::Loaded);
    EXPECT_EQ(WorkDataImage.Mech[5], 'n');
    // Platform 4 has no block, so the existing file is reported Missing.
    EXPECT_EQ(files.ReadWorkDataFile(4, work("MECH.wkx").string()), R::Missing);
    EXPECT_EQ(resets, 0);
}

TEST_F(WorkDataTest, FirstStartWritesEveryFileAndEndsOnPci) {
    files.LoadStartupSettings();
    // CreateDefaultWorkData writes all four platform files and the project, ending on platform 0;
    // the second startup then loads that project and returns 1.
    files.CreateDefaultWorkData();
    EXPECT_EQ(DevicePlatform.load(), 0);
    for (const char* n : {"PCI.wkx", "NWIO.wkx", "RTEX.wkx", "MECH.wkx", "Default.wkp"})
        EXPECT_TRUE(fs::exists(work(n))) << n;
    EXPECT_EQ(files.LoadStartupSettings(), 1);
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WorkDataTest, LoadCommandAsksAndCancelLoadsNothing) {
    useProject(projectFile(3, work("MECH.wkx").string()));
    writeBytes(work("MECH.wkx"), workDataFile(3, 'm'));
    answer = 7;
    // Declining the question loads nothing and keeps platform 0.
    files.smnu_LoadWorksClick(nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "It will load the saved work Data. Are you Sure?");
    EXPECT_EQ(prompts[0].mode, 1);
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(WorkDataImage.Mech[0], 0);
    answer = 6;
    files.smnu_LoadWorksClick(nullptr);
    // Even when confirmed, the command keeps the bound platform 0 and does not read the MECH.wkx
    // the project names.
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(WorkDataImage.Mech[0], 0);
}

// The command reads the bound platform's work data and keeps the platform:
// from the file the project names when it names that platform, else from
// the platform's own file; a missing file gives the platform's defaults.
TEST_F(WorkDataTest, LoadCommandReadsTheBoundPlatformsWorkData) {
    fs::create_directories(dirs.root() / "elsewhere");
    const std::string elsewhere = (dirs.root() / "elsewhere" / "RTEX.wkx").string();
    struct Case {
        const char* what;
        int bound;
        int named;           // the platform the project names; -1 no project file
        std::string path;    // the work-data file it names
        const char* file;    // the file the bound platform's block comes from; null for its defaults
    } cases[] = {
        {"another platform named", 2, 0, work("PCI.wkx").string(), "RTEX.wkx"},
        {"another platform named", 1, 3, work("MECH.wkx").string(), "NWIO.wkx"},
        {"the bound platform named elsewhere", 2, 2, elsewhere, "elsewhere"},
        {"no project file", 3, -1, "", "MECH.wkx"},
        {"no work data of the bound platform", 0, 2, work("RTEX.wkx").string(), nullptr},
    };
    int loaded = 0;
    std::vector<int> resetOn;  // the platform current at each reset
    PageRegistry().pageReset[PageP2P] = [&] { resetOn.push_back(DevicePlatform.load()); };
    files.hooks.WorkDataLoaded = [&] { ++loaded; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", bound " + std::to_string(c.bound));
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        prompts.clear();
        for (const char* name : {"PCI.wkx", "NWIO.wkx", "RTEX.wkx", "MECH.wkx"})
            fs::remove(work(name));
        // Each platform's file gets its own fill letter so the byte at block offset 500 shows its
        // source. In the defaults case the bound platform's file is not written.
        const char fill[4] = {'p', 'n', 'r', 'm'};
        for (int p = 0; p < 4; ++p)
            if (p != c.bound || c.file)
                writeBytes(datapaths::workDataFilePath(p), workDataFile(p, fill[p]));
        writeBytes(elsewhere, workDataFile(2, 'e'));
        files.ProjectFilePath = work("Default.wkp").string();
        fs::remove(files.ProjectFilePath);
        if (c.named >= 0)
            useProject(projectFile(c.named, c.path));
        DevicePlatform = c.bound;
        loaded = 0;
        resetOn.clear();

        files.smnu_LoadWorksClick(nullptr);
        EXPECT_EQ(DevicePlatform.load(), c.bound);
        // Expect 0 when the defaults are used (the resets here write nothing), 'e' from the other
        // folder, else the bound platform's fill.
        const char expected = !c.file ? 0 : std::string(c.file) == "elsewhere" ? 'e' : fill[c.bound];
        EXPECT_EQ(WorkDataBlock(c.bound).u8(500), expected);
        // A P2P reset happens only when defaults are used, and while the bound platform is
        // current.
        EXPECT_EQ(resetOn, c.file ? std::vector<int>{} : std::vector<int>{c.bound});
        for (int p = 0; p < 4; ++p)
            if (p != c.bound) {
                EXPECT_EQ(WorkDataBlock(p).u8(500), 0) << "platform " << p;
            }
        // Every case has the confirmation question; without a project file the missing-file notice
        // follows it.
        ASSERT_EQ(prompts.size(), c.named < 0 ? 2u : 1u);
        if (c.named < 0) {
            EXPECT_EQ(prompts[1].text, "WorkData file does not exist.");
        }
        EXPECT_EQ(loaded, 1);
    }
    // What the next save writes is unchanged: the bound platform and its file.
    DevicePlatform = 2;
    useProject(projectFile(0, work("PCI.wkx").string()));
    files.smnu_LoadWorksClick(nullptr);
    ASSERT_EQ(files.SaveProjectFile(), 1);
    const std::string p = axtest::readFile(work("Default.wkp"));
    // The project named platform 0, yet the save writes the bound platform 2 and its RTEX.wkx.
    EXPECT_EQ(p[404], 2);
    EXPECT_EQ(std::string(p.c_str() + 420), work("RTEX.wkx").string());
}

// A damaged work-data file refused by the command changes nothing: no
// defaults, no page reloaded, the block as it was, the editor not told.
TEST_F(WorkDataTest, LoadCommandRefusingADamagedFileChangesNothing) {
    useProject(projectFile(0, work("PCI.wkx").string()));
    writeBytes(work("PCI.wkx"), workDataFile(0, 'p').substr(0, 5000));
    // Filling the PCI block with 'k' shows any partial copy of the short file.
    std::memset(WorkDataImage.Pci, 'k', sizeof WorkDataImage.Pci);
    int resets = 0, reloads = 0, loaded = 0;
    PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
    PageRegistry().defaultConfig[0] = [&](uint8_t*, size_t) { ++resets; };
    files.hooks.ReloadPage = [&](int) { ++reloads; };
    files.hooks.WorkDataLoaded = [&] { ++loaded; };
    files.smnu_LoadWorksClick(nullptr);
    // The first prompt is the confirmation, the second the damage notice with the sizes.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[1].text.find("5000 bytes, 237888 expected"), std::string::npos) << prompts[1].text;
    EXPECT_TRUE(fs::exists(work("PCI.wkx.damaged")));
    const auto* pci = WorkDataImage.Pci;
    EXPECT_TRUE(std::all_of(pci, pci + sizeof WorkDataImage.Pci, [](uint8_t b) { return b == 'k'; }));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(loaded, 0);
}

// On the networked platform after a node search, the load keeps what the
// search and the node watchdog wrote (node count, each searched node's id,
// activity and information record) and takes everything else from the file,
// or from the defaults when the file is missing; before any search it takes
// the file whole.
TEST_F(WorkDataTest, LoadCommandKeepsTheSearchedNodesOfTheNetworkedBlock) {
    useProject(projectFile(1, work("NWIO.wkx").string()));
    constexpr size_t Record = workdata::NodeTableRecordSize, Info = workdata::NodeInfoRecordSize;
    constexpr size_t Channel = 592;  // a channel's configuration inside a node record
    const ByteView nw = WorkDataBlock(1);
    // Readers of a 32-bit field at a byte offset within node record p or information record p.
    auto record = [&](int p, size_t at) { return nw.i32(workdata::NodeTableOffset + Record * size_t(p) + at); };
    auto info = [&](int p, size_t at) { return nw.i32(workdata::NodeInfoListOffset + Info * size_t(p) + at); };
    // The networked defaults, as the editor's: the node count cleared, the
    // channels set up.
    PageRegistry().defaultConfig[1] = [](uint8_t* image, size_t) {
        std::memset(image + 4, 0, 4);
        std::memset(image + 8 + Channel, 'd', 4);
    };
    struct Case {
        bool searched;
        bool file;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.searched ? "searched" : "not searched") + (c.file ? ", file" : ", no file"));
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        fs::remove(work("NWIO.wkx"));
        if (c.file)
            writeBytes(work("NWIO.wkx"), workDataFile(1, 'n'));
        DevicePlatform = 1;
        files.hooks.NodesSearched = [&] { return c.searched; };
        // Simulated search results: two nodes with ids 11 and 12, activities 1 and 0, and matching
        // information records.
        nw.setI32(workdata::NodeCountOffset, 2);
        for (int p = 0; p < 2; ++p) {
            nw.setI32(workdata::NodeTableOffset + Record * size_t(p), 11 + p);        // id
            nw.setI32(workdata::NodeTableOffset + Record * size_t(p) + 8, 1 - p);     // activity
            nw.setI32(workdata::NodeInfoListOffset + Info * size_t(p), 11 + p);       // its information
            nw.setI32(workdata::NodeInfoListOffset + Info * size_t(p) + 20, 1);
        }
        files.smnu_LoadWorksClick(nullptr);

        // Four 'n' fill bytes read as one int32; zero when the file is missing and the defaults
        // leave the field clear.
        const int32_t fromFile = c.file ? 0x6e6e6e6e : 0;
        if (c.searched) {
            EXPECT_EQ(nw.i32(workdata::NodeCountOffset), 2);
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(record(p, 0), 11 + p);
                EXPECT_EQ(record(p, 8), 1 - p);
                EXPECT_EQ(info(p, 0), 11 + p);
                EXPECT_EQ(info(p, 20), 1);
            }
        } else {
            EXPECT_EQ(nw.i32(workdata::NodeCountOffset), fromFile);
            EXPECT_EQ(record(0, 0), fromFile);
            EXPECT_EQ(info(0, 20), fromFile);
        }
        // The rest is the file's or the defaults: the nodes' channels, the
        // records past the searched ones, the pages' sections.
        EXPECT_EQ(record(0, Channel), c.file ? fromFile : 0x64646464);
        EXPECT_EQ(record(2, 0), fromFile);
        EXPECT_EQ(info(2, 0), fromFile);
        EXPECT_EQ(nw.i32(workdata::axisRecordsOffset(1)), fromFile);
    }
}

TEST_F(WorkDataTest, SaveCommandAsksOnlyWithASender) {
    files.ProjectFilePath = work("Default.wkp").string();
    // Any non-null pointer makes the command ask.
    QObject* sender = reinterpret_cast<QObject*>(&files);  // only compared with null
    int pagesSaved = 0, configCleared = 0;
    files.hooks.SaveVisiblePages = [&] { ++pagesSaved; };
    files.hooks.ClearConfigModified = [&] { ++configCleared; };
    PlatformChanged = 1;
    WorkDataModified = 1;
    answer = 7;
    // Declining writes nothing and keeps WorkDataModified set.
    files.smnu_SaveWorksClick(sender);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "It will save the work Data. Are you Sure?");
    EXPECT_FALSE(fs::exists(work("PCI.wkx")));
    EXPECT_EQ(WorkDataModified, 1);

    prompts.clear();
    // Without a sender the save runs without asking, clears both flags, and calls SaveVisiblePages
    // and ClearConfigModified once each.
    files.smnu_SaveWorksClick(nullptr);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(fs::exists(work("PCI.wkx")));
    EXPECT_TRUE(fs::exists(work("Default.wkp")));
    EXPECT_EQ(PlatformChanged, 0);
    EXPECT_EQ(WorkDataModified, 0);
    EXPECT_EQ(pagesSaved, 1);
    EXPECT_EQ(configCleared, 1);
}

TEST_F(WorkDataTest, DefaultCommandAsksAndWritesNothingToDisk) {
    int resets = 0;
    PageRegistry().pageReset[PageCircular] = [&] { ++resets; };
    answer = 7;
    files.smnu_DefaultWorksClick(nullptr);
    EXPECT_EQ(resets, 0);
    answer = 6;
    files.smnu_DefaultWorksClick(nullptr);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].text, "Reset the work Data. Are You Sure?");
    EXPECT_EQ(resets, 1);
    // Defaults change only memory; WorkData stays empty.
    EXPECT_TRUE(fs::is_empty(dirs.data() / "WorkData"));
}

// Korean and Japanese get their own texts, and Chinese falls back to English.
TEST_F(WorkDataTest, PromptsFollowTheLanguage) {
    struct Case {
        int kor, eng, jpn, chn;
        const char* text;
    } cases[] = {{1, 0, 0, 0, "작업 데이터 초기화를 진행합니다."},
                 {0, 0, 1, 0, "作業 デ-タ 初期化を 進行します."},
                 {0, 0, 0, 1, "Reset the work Data. Are You Sure?"},
                 {0, 1, 0, 0, "Reset the work Data. Are You Sure?"}};
    answer = 7;
    for (const Case& c : cases) {
        LanguageKOR = c.kor;
        LanguageENG = c.eng;
        LanguageJPN = c.jpn;
        LanguageCHN = c.chn;
        prompts.clear();
        files.smnu_DefaultWorksClick(nullptr);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, c.text);
    }
}

// Saving must fail for real; root writes into read-only folders, so the
// file-size limit is used as well (it stops root too).
class SaveFailure : public WorkDataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveFailure, KeepsFlagsOldFilesAndShowsTheReason) {
    const std::string how = GetParam();
    if (how == "read-only folder" && ::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    files.ProjectFilePath = work("Default.wkp").string();
    WorkDataImage.Pci[10] = 1;
    // A first save that succeeds gives files to compare against after the failed one.
    files.smnu_SaveWorksClick(nullptr);
    ASSERT_TRUE(prompts.empty());
    const std::string oldProject = axtest::readFile(work("Default.wkp"));
    const std::string oldWork = axtest::readFile(work("PCI.wkx"));

    WorkDataImage.Pci[10] = 2;
    PlatformChanged = 1;
    WorkDataModified = 1;
    int configCleared = 0;
    files.hooks.ClearConfigModified = [&] { ++configCleared; };
    rlimit saved{};
    void (*oldHandler)(int) = SIG_DFL;
    // 0500 allows no writes in the folder. The 100-byte size limit fails any larger write, and
    // ignoring SIGXFSZ turns the signal into a write error instead of ending the process.
    if (how == "read-only folder") {
        ::chmod((dirs.data() / "WorkData").c_str(), 0500);
    } else {
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    files.smnu_SaveWorksClick(nullptr);
    // Limits are restored before any assertion, since a failed ASSERT returns at once and would
    // leave them in force.
    if (how == "read-only folder") {
        ::chmod((dirs.data() / "WorkData").c_str(), 0700);
    } else {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    // One notice, mode 0, names both files that could not be saved.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mode, 0);
    EXPECT_NE(prompts[0].text.find(work("PCI.wkx").string()), std::string::npos) << prompts[0].text;
    EXPECT_NE(prompts[0].text.find(work("Default.wkp").string()), std::string::npos) << prompts[0].text;
    // A failed save keeps both flags set and does not clear the configuration's modified state.
    EXPECT_EQ(PlatformChanged, 1);
    EXPECT_EQ(WorkDataModified, 1);
    EXPECT_EQ(configCleared, 0);
    EXPECT_EQ(axtest::readFile(work("Default.wkp")), oldProject);
    EXPECT_EQ(axtest::readFile(work("PCI.wkx")), oldWork);
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dirs.data() / "WorkData")) (void)e, ++entries;
    // Only Default.wkp and PCI.wkx remain, so no temporary file survived the failure.
    EXPECT_EQ(entries, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveFailure, ::testing::Values("read-only folder", "file size limit"));

TEST_F(WorkDataTest, KeypadSettingToggles) {
    bool checked = true;
    files.hooks.KeypadChecked = [&] { return checked; };
    files.hooks.SetKeypadChecked = [&](bool c) { checked = c; };
    KeypadMode = 1;
    // Command 4 flips the check mark, sets KeypadMode to match, and writes KEYPAD=ON or OFF to
    // krx.ini.
    files.SettingsMenuCommand(4);
    EXPECT_FALSE(checked);
    EXPECT_EQ(KeypadMode.load(), 0);
    EXPECT_NE(axtest::readFile(dirs.data() / "krx.ini").find("KEYPAD=OFF"), std::string::npos);
    files.SettingsMenuCommand(4);
    EXPECT_TRUE(checked);
    EXPECT_EQ(KeypadMode.load(), 1);
    EXPECT_NE(axtest::readFile(dirs.data() / "krx.ini").find("KEYPAD=ON"), std::string::npos);
}

TEST_F(WorkDataTest, ResourceLanguageSettingAsksInKorean) {
    int mode = -1;
    bool korean = false;
    files.hooks.KoreanChecked = [&] { return korean; };
    files.hooks.EnglishChecked = [&] { return !korean; };
    files.hooks.SetResourceLanguage = [&](int m) { mode = m; korean = m == 1; };
    // Command 6 asks for English, which is already checked, so nothing is asked.
    files.SettingsMenuCommand(6);  // English already checked
    EXPECT_TRUE(prompts.empty());
    answer = 7;
    // Command 5 asks in Korean; declining leaves SetResourceLanguage uncalled.
    files.SettingsMenuCommand(5);
    EXPECT_EQ(mode, -1);
    answer = 6;
    files.SettingsMenuCommand(5);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].text, "리소스를 한국어로 변환하시겠습니까?");
    EXPECT_EQ(mode, 1);
    files.SettingsMenuCommand(6);
    EXPECT_EQ(prompts.back().text, "리소스를 영어로 변환하시겠습니까?");
    EXPECT_EQ(mode, 0);
    // Command 7 asks nothing, so the count stays at 3.
    files.SettingsMenuCommand(7);
    EXPECT_EQ(prompts.size(), 3u);
}

} // namespace
