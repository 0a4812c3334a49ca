#pragma once
// The settings, project and work-data files of the main window: krx.ini,
// WorkData/Default.wkp and the per-platform WorkData/*.wkx, with the Load,
// Save and Default Motion Parameter commands and the Settings menu commands.
// The main window owns one instance; it needs no window of its own, so the
// file rules are tested without one.
#include "ByteView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace projectfile {
inline constexpr size_t FileSize = 1084;
inline constexpr size_t HeaderSize = 404;
inline constexpr size_t BlockSize = 680;
// Inside the block.
inline constexpr size_t PlatformOffset = 0;
inline constexpr size_t PathOffset = 16;
inline constexpr size_t PathField = 260;  // NUL-terminated, at most 259 characters
} // namespace projectfile

namespace workdatafile {
inline constexpr size_t HeaderSize = 408;
}

struct ProjectFileImage {
    uint8_t Header[projectfile::HeaderSize];
    uint8_t Block[projectfile::BlockSize];
};
static_assert(sizeof(ProjectFileImage) == 1084);
static_assert(sizeof(ProjectFileImage::Header) == 404);
static_assert(sizeof(ProjectFileImage::Block) == 680);
static_assert(offsetof(ProjectFileImage, Block) == 404);

struct WorkDataHeaderImage {
    uint8_t Bytes[workdatafile::HeaderSize];
};
static_assert(sizeof(WorkDataHeaderImage) == 408);


class WorkDataFiles {
public:
    // How the main window reaches its message box and its menus.
    struct Hooks {
        // SetMessage and ShowModal of a message box; returns its result.
        // Unset: the shared MsgBox.
        std::function<int(const std::string& text, int mode)> Message;
        // SaveWorkData of every page whose tab is visible, in the save order.
        std::function<void()> SaveVisiblePages;
        // Clears the configuration editor's modified flag when the page exists.
        std::function<void()> ClearConfigModified;
        // The configuration editor's WorkDataLoaded when that page exists.
        std::function<void()> WorkDataLoaded;
        // Whether the networked block's node table holds the nodes of a node
        // search, which a Load keeps.
        std::function<bool()> NodesSearched;
        // LoadWorkData of the page of that PageIndex when it exists, so that
        // it shows the defaults just written.
        std::function<void(int pageIndex)> ReloadPage;
        // The configuration editor's own default command when that page
        // exists; false when it does not.
        std::function<bool()> ConfigPageDefault;
        // Settings menu: tag 3 opens the 3D view's axis-range dialog.
        std::function<void()> Show3dConfig;
        // Settings menu: the keypad and language items' check marks.
        std::function<bool()> KeypadChecked;
        std::function<void(bool)> SetKeypadChecked;
        std::function<bool()> KoreanChecked;
        std::function<bool()> EnglishChecked;
        // Checks one resource-language item and unchecks the other, sets the
        // common library's language mode (1 Korean, 0 English) and re-captions
        // the start tab.
        std::function<void(int mode)> SetResourceLanguage;
    };
    Hooks hooks;

    std::string IniFilePath;      // the data folder's krx.ini
    std::string ProjectFilePath;  // from PRJ_FILE
    std::string WorkDataFilePath; // work-data file of the platform last loaded or saved
    ProjectFileImage Project{};   // the project file as last loaded or saved

    WorkDataFiles();

    // Reads VERSION and PRJ_FILE; loads the project file when it exists.
    // 1 when it existed, else 0.
    int LoadStartupSettings();
    // Loads the project and the work data of its platform, which becomes
    // the current one (at start, before any platform is bound).
    void LoadProjectFile(const std::string& path);
    // Reads a work-data file into the block of the platform, whole or not at
    // all: a file of another size or header is shown as damaged, set aside as
    // "<name>.damaged" and leaves the block as it was.
    enum class ReadResult { Loaded, Missing, Damaged };
    ReadResult ReadWorkDataFile(int platform, const std::string& path);
    // The same from the platform's own file in the data folder, as the
    // platform binding reads it; true when read.
    bool ReadWorkDataFile(int platform);
    // 1 when written, 0 after a failure (which has been shown).
    int SaveProjectFile();
    int SaveWorkDataFile();
    // Defaults of the current platform into its block, through the pages'
    // reset functions and the configuration defaults of the page registry;
    // what nobody registered stays as it is.
    void ResetWorkData();
    // First start: default work data for every platform, all files written,
    // PCI current.
    void CreateDefaultWorkData();

    // Reads the bound platform's work data again, from the file the project
    // names when it names that platform, else from the platform's own file;
    // the platform stays, and so do the nodes of a node search. A damaged
    // file is refused and changes nothing.
    void smnu_LoadWorksClick(QObject* sender);
    // A null sender saves without asking.
    void smnu_SaveWorksClick(QObject* sender);
    void smnu_DefaultWorksClick(QObject* sender);
    void SettingsMenuCommand(int tag);

private:
    int message(const std::string& text, int mode);
    // The project file's block into memory; a missing or damaged file is
    // shown and leaves the block as it was.
    void readProject(const std::string& path);
    // The platform's block from that file, or its defaults when the file is
    // missing; a damaged file leaves the block as it was.
    ReadResult loadWorkData(int platform, const std::string& path);
    // The work-data path the project block names, mapped into the data folder.
    std::string projectWorkDataPath();
    bool saveProject(std::string* failure);
    bool saveWorkData(std::string* failure);
    void damaged(const std::string& path, uint64_t size, uint64_t expected);
};

// The text of a prompt in the user-interface language: Korean, Japanese, or
// English (also for Chinese and when no language is set).
const char* LanguageText(const char* kor, const char* eng, const char* jpn);
