#pragma once
// What the main window calls on a work page (PageIndex 3 to 14). The real
// pages (and the tests' recording doubles) implement it; the frame never
// names a page class.
class QWidget;

// How the frame asks a page to stop its moves. The numbers of the first two
// are the Tags of the pages' stop buttons.
enum class StopKind : int {
    Decelerate = 0,
    Emergency = 1,
    AsOnClose = 2,  // the stop the page's own close handler makes
};

class WorkPage {
public:
    virtual ~WorkPage() = default;

    // The form docked into the page's sheet.
    virtual QWidget* widget() = 0;
    virtual int pageIndex() const = 0;

    // LanguageCode 0 Korean, 1 English, 2 Japanese, 3 Chinese.
    virtual void SetLanguage(int languageCode) = 0;
    // After a bind: rebuilds the page's axis lists or selectors for the count
    // and restores the saved choices. withAxes is false for the rebuild after
    // a node search that found no axes (no ready marks are painted then).
    virtual void InitPlatformAxes(int axisCount, bool withAxes) = 0;
    // The page's controls from and to its sections of the work data.
    virtual void LoadWorkData() = 0;
    virtual void SaveWorkData() = 0;

    // The kind of stop the page makes when the frame stops it (platform
    // switch, shut-down); each page decides its own.
    virtual StopKind frameStopKind() const = 0;
    virtual void Stop(StopKind kind) = 0;
    // Returns once no worker thread of the page runs.
    virtual void WaitUntilIdle() = 0;
    // The page's close handler; runs before the page is freed.
    virtual void OnClose() = 0;

    // The pages with an axis selector apply its state to their controls
    // (called with no sender by the selector); others ignore it.
    virtual void OnMoveAxisSelectClick() {}
    // The position-compare page's polling timer; others ignore it.
    virtual void SetPolling(bool on) { (void)on; }
    // Expert mode shows more controls on some pages.
    virtual void SetExpertMode(int expert) { (void)expert; }
    // The configuration page: re-shows the selected axis from the
    // configuration image after a read-back from the device, and names the
    // module kind selected in its node tree (0 DIO, 1 A/D, 2 D/A, 3 counter;
    // -1 none). Others ignore them.
    virtual void ShowConfigFromImage() {}
    virtual int SelectedModuleKind() const { return -1; }
    // The configuration page's "default" command (no question when called
    // by the frame); others ignore it.
    virtual void ResetConfigDefaults() {}
    // Save Motion Parameter clears the configuration page's modified flag;
    // others ignore it.
    virtual void ClearConfigModified() {}
    // Load Motion Parameter read the bound platform's work data again from
    // its file: the configuration page takes the image read as it takes the
    // one read at start; others ignore it.
    virtual void WorkDataLoaded() {}
    // The helical page rebuilds its device list from the installed boards
    // after Apply All; others ignore it.
    virtual void UpdateDeviceList() {}
};
