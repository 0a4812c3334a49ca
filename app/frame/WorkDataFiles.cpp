/*
 * Reads and writes the project file and the per-platform work-data files, checking each read by
 * exact size and header so that a block is replaced whole or not at all. At start the ini names
 * the project, and the project block's platform byte binds DevicePlatform before that platform's
 * work data is loaded, because ResetWorkData resets whichever block DevicePlatform names. Saves
 * rebuild the 01 00 01 00 header, fill the project block from the current platform and pass each
 * whole image to writeFileReplacing, collecting failure text for one message. Every prompt and
 * report goes through message, which a hook can take over.
 */
#include "WorkDataFiles.h"

#include "AxioraHost.h"
#include "DataPaths.h"
#include "FileBytes.h"
#include "KrxSettings.h"
#include "MsgBox.h"
#include "NodeTables.h"
#include "PageIndex.h"
#include "PrivateProfile.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <cstring>

// Korean is checked before Japanese, so with both flags set the Korean text is returned.
const char* LanguageText(const char* kor, const char* eng, const char* jpn) {
    if (LanguageKOR) return kor;
    if (LanguageJPN) return jpn;
    return eng;
}

namespace {

constexpr int MbOk = 0;
constexpr int MbOkCancel = 1;
constexpr int IdOk = 6;

// A work-data or project file is ours when it starts 01 00 01 00 and the
// rest of its header is zero.
bool headerIsOurs(const uint8_t* p, size_t len) {
    if (len < 4 || p[0] != 1 || p[1] != 0 || p[2] != 1 || p[3] != 0) return false;
    for (size_t i = 4; i < len; ++i)
        if (p[i]) return false;
    return true;
}

// Writes exactly the bytes headerIsOurs accepts, so a file written by saveWorkData reads back.
void writeHeader(uint8_t* p, size_t len) {
    std::memset(p, 0, len);
    p[0] = 1;
    p[2] = 1;
}

// Limits platform numbers to 0..PlatformCount-1, the range that WorkDataBlock and blockSize know.
bool validPlatform(int p) { return p >= 0 && p < workdata::PlatformCount; }

} // namespace

WorkDataFiles::WorkDataFiles() {
    IniFilePath = datapaths::iniFilePath();
}

// A set Message hook takes every prompt, so the file rules run without any message box.
int WorkDataFiles::message(const std::string& text, int mode) {
    if (hooks.Message) return hooks.Message(text, mode);
    // Without a message box (after shut-down) a question counts as refused.
    if (!MsgBox) return TfrmMsg::kResultClosed;
    MsgBox->SetMessage(QString::fromStdString(text), mode);
    return MsgBox->ShowModal();
}

void WorkDataFiles::damaged(const std::string& path, uint64_t size, uint64_t expected) {
    // setAsideDamaged gives the new name, or an empty string, in which case the text just ends
    // with "It was not loaded."
    std::string aside = filebytes::setAsideDamaged(path, datapaths::workDataFolder());
    std::string text = "The file " + path + " is damaged: " + std::to_string(size) + " bytes, " +
                       std::to_string(expected) + " expected. It was not loaded";
    text += aside.empty() ? "." : " and has been renamed to " + aside + ".";
    message(text, MbOk);
}

int WorkDataFiles::LoadStartupSettings() {
    IniFilePath = datapaths::iniFilePath();
    // Saves cut off in an earlier run left their temporary files behind.
    filebytes::removeLeftovers(datapaths::dataFolder());
    filebytes::removeLeftovers(datapaths::workDataFolder());
    filebytes::removeLeftovers(axhost::configDir(), "registry.ini");
    PrivateProfile ini(IniFilePath);
    (void)ini.getString("KRX", "VERSION", "1.0.0.0", 257);
    ProjectFilePath = datapaths::mapStoredPath(ini.getString("KRX", "PRJ_FILE", ".\\WorkData\\Default.wkp", 260));
    // When the stored path holds no '/', find_last_of gives npos and npos + 1 wraps to 0, so the
    // whole path is passed as the file name.
    filebytes::removeLeftovers(filebytes::folderOf(ProjectFilePath),
                               ProjectFilePath.substr(ProjectFilePath.find_last_of('/') + 1));
    // Only a missing project returns 0; a damaged one still goes through LoadProjectFile, which
    // reports it and keeps the block as it was.
    if (filebytes::readFile(ProjectFilePath, 0).status == filebytes::ReadStatus::Missing) return 0;
    LoadProjectFile(ProjectFilePath);
    return 1;
}

void WorkDataFiles::readProject(const std::string& path) {
    auto pf = filebytes::readFile(path, projectfile::FileSize);
    if (pf.status == filebytes::ReadStatus::Missing) {
        message(LanguageText("작업데이터 파일이 없습니다.", "WorkData file does not exist.",
                             "作業 デ-タ ファイルが ないです."),
                MbOk);
        return;
    }
    ByteView b(pf.bytes.data(), pf.bytes.size());
    // The project is accepted only with exactly 1084 bytes, its first two 16-bit words both 1 and
    // the platform byte at file offset 404 inside 0..3.
    bool ok = pf.status == filebytes::ReadStatus::Ok && pf.size == projectfile::FileSize && b.u16(0) == 1 &&
              b.u16(2) == 1 && validPlatform(b.i8(projectfile::HeaderSize + projectfile::PlatformOffset));
    if (ok) {
        std::memcpy(Project.Block, pf.bytes.data() + projectfile::HeaderSize, projectfile::BlockSize);
    } else {
        damaged(path, pf.size, projectfile::FileSize);
    }
}

WorkDataFiles::ReadResult WorkDataFiles::loadWorkData(int platform, const std::string& path) {
    // The path is recorded before the read, so WorkDataFilePath names the file tried even when it
    // was missing or damaged.
    WorkDataFilePath = path;
    const ReadResult read = ReadWorkDataFile(platform, WorkDataFilePath);
    // ResetWorkData works on DevicePlatform's block, not on platform, so callers must have stored
    // that platform first.
    if (read == ReadResult::Missing) ResetWorkData();
    return read;
}

void WorkDataFiles::LoadProjectFile(const std::string& path) {
    readProject(path);
    // From here on the block in memory rules, whether just read or not.
    ByteView block(Project.Block);
    int platform = block.i8(projectfile::PlatformOffset);
    if (!validPlatform(platform)) return;  // the block only ever holds checked values
    // Stored before loadWorkData, because both its Missing reset and the Damaged reset below go to
    // DevicePlatform's block.
    DevicePlatform.store(platform, std::memory_order_relaxed);
    // At start a damaged file is as no file: the platform's defaults.
    if (loadWorkData(platform, projectWorkDataPath()) == ReadResult::Damaged) ResetWorkData();
}

std::string WorkDataFiles::projectWorkDataPath() {
    return datapaths::mapStoredPath(ByteView(Project.Block).text(projectfile::PathOffset, projectfile::PathField));
}

bool WorkDataFiles::ReadWorkDataFile(int platform) {
    return ReadWorkDataFile(platform, datapaths::workDataFilePath(platform)) == ReadResult::Loaded;
}

WorkDataFiles::ReadResult WorkDataFiles::ReadWorkDataFile(int platform, const std::string& path) {
    // An invalid platform or an empty path counts as Missing, so nothing is reported or set aside.
    if (!validPlatform(platform) || path.empty()) return ReadResult::Missing;
    const size_t size = workdata::blockSize(platform);
    // For PCI this is 408 + 237480 = 237888 bytes; a file one byte shorter or longer is damaged.
    const uint64_t expected = workdatafile::HeaderSize + size;
    auto wf = filebytes::readFile(path, expected);
    if (wf.status == filebytes::ReadStatus::Missing) return ReadResult::Missing;
    if (wf.status != filebytes::ReadStatus::Ok || wf.size != expected ||
        !headerIsOurs(wf.bytes.data(), workdatafile::HeaderSize)) {
        damaged(path, wf.size, expected);
        return ReadResult::Damaged;
    }
    // Only the data after the header is copied; the header is not kept in memory.
    std::memcpy(WorkDataBlock(platform).data(), wf.bytes.data() + workdatafile::HeaderSize, size);
    return ReadResult::Loaded;
}

bool WorkDataFiles::saveProject(std::string* failure) {
    int platform = DevicePlatform.load(std::memory_order_relaxed);
    // The project is made to name the current platform's own file, whatever path it was loaded
    // from, so the next start reads that file.
    WorkDataFilePath = datapaths::workDataFilePath(platform);
    writeHeader(Project.Header, sizeof Project.Header);
    ByteView block(Project.Block);
    block.setU8(projectfile::PlatformOffset, static_cast<uint8_t>(platform));
    block.setText(projectfile::PathOffset, projectfile::PathField, datapaths::storedWorkDataPath(WorkDataFilePath));
    std::string err;
    if (filebytes::writeFileReplacing(ProjectFilePath, &Project, sizeof Project, &err)) return true;
    *failure += ProjectFilePath + ": " + err + "\n";
    return false;
}

bool WorkDataFiles::saveWorkData(std::string* failure) {
    int platform = DevicePlatform.load(std::memory_order_relaxed);
    if (!validPlatform(platform)) return false;
    WorkDataFilePath = datapaths::workDataFilePath(platform);
    ByteView block = WorkDataBlock(platform);
    std::string bytes(workdatafile::HeaderSize + block.size(), '\0');
    writeHeader(reinterpret_cast<uint8_t*>(bytes.data()), workdatafile::HeaderSize);
    std::memcpy(bytes.data() + workdatafile::HeaderSize, block.data(), block.size());
    std::string err;
    if (filebytes::writeFileReplacing(WorkDataFilePath, bytes.data(), bytes.size(), &err)) return true;
    *failure += WorkDataFilePath + ": " + err + "\n";
    return false;
}

static std::string saveFailedText(const std::string& failures) {
    return "The work data could not be saved; the files keep their previous contents.\n" + failures;
}

int WorkDataFiles::SaveProjectFile() {
    std::string failure;
    if (saveProject(&failure)) return 1;
    message(saveFailedText(failure), MbOk);
    return 0;
}

int WorkDataFiles::SaveWorkDataFile() {
    std::string failure;
    if (saveWorkData(&failure)) return 1;
    // An empty failure means saveWorkData refused an invalid platform without writing, which is
    // not shown.
    if (!failure.empty()) message(saveFailedText(failure), MbOk);
    return 0;
}

void WorkDataFiles::ResetWorkData() {
    for (int page : {PageP2P, PageHomeReturn, PageLinear, PageCircular, PageMasterSlave, PageHelical, PageSpline}) {
        // Each page is reset before its reload hook, so the page shows the defaults just written.
        RunPageReset(page);
        if (hooks.ReloadPage) hooks.ReloadPage(page);
    }
    // When the configuration page exists, its own default command takes the place of the registry
    // defaults below.
    if (hooks.ConfigPageDefault && hooks.ConfigPageDefault()) return;
    int platform = DevicePlatform.load(std::memory_order_relaxed);
    if (!validPlatform(platform)) return;
    // Only the configuration image is handed over; for RTEX that is 88568 bytes from offset 816.
    ByteView image = WorkDataBlock(platform).sub(workdata::configImageOffset(platform),
                                                 workdata::configImageSize(platform));
    RunDefaultConfig(platform, image.data(), image.size());
}

void WorkDataFiles::CreateDefaultWorkData() {
    // Platforms 3, 2 and 1 each get defaults and a work-data file; PCI comes last, so it stays
    // bound and its project and work data are written last.
    for (int platform : {3, 2, 1}) {
        DevicePlatform.store(platform, std::memory_order_relaxed);
        ResetWorkData();
        SaveWorkDataFile();
    }
    DevicePlatform.store(0, std::memory_order_relaxed);
    ResetWorkData();
    SaveProjectFile();
    SaveWorkDataFile();
}

void WorkDataFiles::smnu_LoadWorksClick(QObject*) {
    if (message(LanguageText("작업 데이터를 불러옵니다.", "It will load the saved work Data. Are you Sure?",
                             "作業 デ-タを ロ-ドします."),
                MbOkCancel) != IdOk)
        return;
    // The platform stays the one bound: a project last saved on another
    // platform names that platform's file, so the bound one's own is read.
    const int bound = DevicePlatform.load(std::memory_order_relaxed);
    if (!validPlatform(bound)) return;
    // The nodes searched are the ones present, whatever the file says.
    const ByteView block = WorkDataBlock(bound);
    // Node tables are kept only on NWIO, and only when a node search has filled them; otherwise an
    // empty view is captured.
    const bool keepNodes = bound == PlatformNwio && hooks.NodesSearched && hooks.NodesSearched();
    // The snapshot is taken before the read, because block shares its bytes with WorkDataImage and
    // the read overwrites them.
    const SearchedNodeTable nodes(keepNodes ? block : ByteView());
    readProject(ProjectFilePath);
    const ReadResult read = loadWorkData(bound, ByteView(Project.Block).i8(projectfile::PlatformOffset) == bound
                                                    ? projectWorkDataPath()
                                                    : datapaths::workDataFilePath(bound));
    // A file refused changes nothing: the block stays as it was, and the
    // pages keep what they show, so that a save keeps the work.
    if (read == ReadResult::Damaged) return;
    // A missing file also gets here after its defaults were written, and the searched nodes are
    // put back over those defaults.
    if (keepNodes) nodes.restore(block);
    if (hooks.WorkDataLoaded) hooks.WorkDataLoaded();
}

void WorkDataFiles::smnu_SaveWorksClick(QObject* sender) {
    if (sender &&
        message(LanguageText("작업 데이터를 저장합니다.", "It will save the work Data. Are you Sure?",
                             "作業 デ-タを セ-ブします"),
                MbOkCancel) != IdOk)
        return;
    // Pages write their edits into the block first, so the files hold what is shown.
    if (hooks.SaveVisiblePages) hooks.SaveVisiblePages();
    std::string failure;
    bool ok = saveProject(&failure);
    // saveWorkData is called before the && test, so it runs even after the project save failed.
    ok = saveWorkData(&failure) && ok;
    if (!ok) {
        // Nothing is cleared: the work is still only in memory.
        message(saveFailedText(failure), MbOk);
        return;
    }
    // The change flags are cleared only after both files were written.
    PlatformChanged = 0;
    WorkDataModified = 0;
    if (hooks.ClearConfigModified) hooks.ClearConfigModified();
}

void WorkDataFiles::smnu_DefaultWorksClick(QObject*) {
    if (message(LanguageText("작업 데이터 초기화를 진행합니다.", "Reset the work Data. Are You Sure?",
                             "作業 デ-タ 初期化を 進行します."),
                MbOkCancel) == IdOk)
        ResetWorkData();
}

void WorkDataFiles::SettingsMenuCommand(int tag) {
    switch (tag) {
    case 3:
        if (hooks.Show3dConfig) hooks.Show3dConfig();
        break;
    case 4: {
        // Unset hooks count as unchecked.
        bool wasChecked = hooks.KeypadChecked && hooks.KeypadChecked();
        bool now = !wasChecked;
        if (hooks.SetKeypadChecked) hooks.SetKeypadChecked(now);
        std::string err;
        // The check mark and KeypadMode follow the new state even when the ini write fails; only
        // the message reports the failure.
        if (!krxsettings::writeKeypad(!wasChecked, &err))
            message("The setting could not be saved.\n" + IniFilePath + ": " + err, MbOk);
        KeypadMode.store(now ? 1 : 0, std::memory_order_relaxed);
        break;
    }
    case 5:
        // Nothing happens when Korean is already checked or the user does not confirm.
        if (!(hooks.KoreanChecked && hooks.KoreanChecked()) &&
            message("리소스를 한국어로 변환하시겠습니까?", MbOkCancel) == IdOk && hooks.SetResourceLanguage)
            hooks.SetResourceLanguage(1);
        break;
    case 6:
        if (!(hooks.EnglishChecked && hooks.EnglishChecked()) &&
            message("리소스를 영어로 변환하시겠습니까?", MbOkCancel) == IdOk && hooks.SetResourceLanguage)
            hooks.SetResourceLanguage(0);
        break;
    // Tags other than 3 to 6 do nothing.
    default:
        break;
    }
}
