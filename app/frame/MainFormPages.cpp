// The page registry of the main window: the 15 sheets of pgcMainContainer,
// the page forms of sheets 3 to 14 made on first use, and the active,
// previous and open pages remembered in the work data's tail.
#include "MainForm.h"

#include "AppForms.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The work data block of the current platform; the helpers below treat an empty block as having no
// fields.
ByteView tail() { return WorkDataBlock(DevicePlatform.load()); }

// Each offset function is given the block's size and returns the field's position in it; an empty
// block reads as 0.
int tailInt(size_t (*offset)(size_t)) {
    ByteView b = tail();
    return b.size() ? b.i32(offset(b.size())) : 0;
}

void setTailInt(size_t (*offset)(size_t), int value) {
    ByteView b = tail();
    if (b.size())
        b.setI32(offset(b.size()), value);
}

} // namespace

WorkPage* TMainForm::Page(int pageIndex) const {
    // Only sheets that pass IsWorkPage have a slot, at index minus FirstWorkPage. The slot stays
    // null until CreateWorkPage fills it.
    return IsWorkPage(pageIndex) ? WorkPages[static_cast<size_t>(pageIndex - FirstWorkPage)].get() : nullptr;
}

QWidget* TMainForm::sheet(int index) const {
    return index >= 0 && index < PageSheetCount ? pgcMainContainer->widget(index) : nullptr;
}

bool TMainForm::sheetVisible(int index) const {
    return index >= 0 && index < PageSheetCount && pgcMainContainer->isTabVisible(index);
}

int TMainForm::activeIndex() const { return pgcMainContainer->currentIndex(); }

QLabel* TMainForm::activeMark(int index) const {
    return index >= 0 && index < PageSheetCount ? imgActive[index] : nullptr;
}

void TMainForm::setActiveIndex(int index) {
    if (index < 0 || index >= PageSheetCount)
        return;
    // The flag is raised around setCurrentIndex so that the change handlers can tell a change made
    // in code from a click. The old value is restored rather than cleared, so an enclosing call
    // keeps its flag.
    const bool was = changingPages_;
    changingPages_ = true;
    pgcMainContainer->setCurrentIndex(index);
    changingPages_ = was;
}

void TMainForm::setSheetVisible(int index, bool visible) {
    const bool was = changingPages_;
    changingPages_ = true;
    pgcMainContainer->setTabVisible(index, visible);
    changingPages_ = was;
}

void TMainForm::OpenWorkPage(int index) {
    // A page that the current platform does not offer is ignored entirely.
    if (!PlatformOffersPage(DevicePlatform.load(), index))
        return;
    const int language = LanguageCode();
    if (index == PageStartup) {
        // The start sheet hides the marks of sheets 3 to 12, shows mark 0 and disables the main
        // window before it opens the chooser.
        for (int i = 3; i <= 12; ++i)
            imgActive[i]->hide();
        imgActive[0]->show();
        setEnabled(false);
        if (PlatformSelectForm)
            PlatformSelectForm->ShowChooser();
    } else if (index == PageDeviceInfo) {
        TrackActivePage();
    } else if (IsWorkPage(index)) {
        if (!Page(index))
            CreateWorkPage(index);
        if (!sheetVisible(index))
            setSheetVisible(index, true);
        setActiveIndex(index);
        if (WorkPage* page = Page(index)) {
            page->widget()->setFocus();
            // The settings page gets neither a language nor an active mark.
            if (index != PageSettings)
                page->SetLanguage(language);
        }
        if (index != PageSettings)
            ShowActiveMark(index);
    }
    TrackActivePage();
    // The position-compare page polls only while it is the page just opened, and only when
    // AxesPresent is 1.
    if (AxesPresent.load() == 1)
        if (WorkPage* cmp = Page(PagePositionCompare))
            cmp->SetPolling(index == PagePositionCompare);
}

void TMainForm::CreateWorkPage(int index) {
    if (!IsWorkPage(index))
        return;
    // The sheet is shown and made current before the form exists. If MakeWorkPage yields nothing,
    // the sheet stays visible with no page in it. Expert mode is passed only when the form is
    // first made.
    setSheetVisible(index, true);
    setActiveIndex(index);
    auto& slot = WorkPages[static_cast<size_t>(index - FirstWorkPage)];
    if (!slot) {
        slot = MakeWorkPage(index, index == PageP2P ? this : nullptr);
        if (!slot)
            return;
        slot->SetExpertMode(ExpertMode);
    }
    QWidget* page = slot->widget();
    QWidget* tab = sheet(index);
    page->setParent(tab);
    page->setGeometry(0, 0, tab->width(), tab->height());
    tab->layout()->addWidget(page);
    page->show();
}

void TMainForm::CloseWorkPage(int index) {
    if (IsWorkPage(index) && sheetVisible(index))
        setSheetVisible(index, false);
    // The previous page, or the next visible sheet below it (sheets 0 to 2
    // are always visible, so the walk ends there).
    int active = tailInt(workdata::previousPageOffset);
    // A stored value outside the sheets falls back to the current sheet.
    if (active < 0 || active >= PageSheetCount)
        active = activeIndex();
    // For example, with a stored previous page of 9 and sheets 9 and 8 hidden, the walk stops at
    // 7.
    while (active > 0 && !sheetVisible(active))
        --active;
    setActiveIndex(active);
}

void TMainForm::ShowActiveMark(int index) {
    // The configuration page shows no mark, as the spline and helical pages.
    for (int i = 3; i <= 12; ++i)
        imgActive[i]->setVisible(i == index && index != PageSettings);
}

void TMainForm::TrackActivePage() {
    const int active = activeIndex();
    // The previous page moves only when the active one changes. With 5 stored and 7 active,
    // previous becomes 5 and active 7; a second call with 7 leaves previous at 5.
    if (active != tailInt(workdata::activePageOffset))
        setTailInt(workdata::previousPageOffset, tailInt(workdata::activePageOffset));
    setTailInt(workdata::activePageOffset, active);
    ShowActiveMark(active);
}

void TMainForm::StoreOpenPages() {
    // Platform 1 records sheets up to 12 only. Each visible work sheet n sets bit n, so sheets 4
    // and 6 give 16 + 64 = 80.
    const int last = DevicePlatform.load() == 1 ? 12 : LastWorkPage;
    int mask = 0;
    for (int n = FirstWorkPage; n <= last; ++n)
        if (sheetVisible(n))
            mask |= 1 << n;
    setTailInt(workdata::openPagesMaskOffset, mask);
    setTailInt(workdata::activePageOffset, activeIndex());
}

void TMainForm::mnClosePageClick() {
    CloseWorkPage(activeIndex());
    // Called directly, so the tracking and captions follow whichever sheet CloseWorkPage made
    // current.
    pgcMainContainerChange();
}

void TMainForm::mnCloseAllOtherPagesClick() {
    pnlMotStatus->hide();
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        CloseWorkPage(i);
    // Device info becomes current whatever sheet the last close left active.
    setActiveIndex(PageDeviceInfo);
    for (int i = 3; i <= 12; ++i)
        imgActive[i]->hide();
}

void TMainForm::pgcMainContainerChange() {
    const int language = LanguageCode();
    TrackActivePage();
    // Every sheet change re-captions the whole window, and the active work page is given the
    // language again.
    LocaliseMainWindow(language);
    const int active = activeIndex();
    if (active >= PageHomeReturn && active <= PageSpline)
        if (WorkPage* page = Page(active))
            page->SetLanguage(language);
}

void TMainForm::pgcMainContainerMouseDown(const QPoint& pos) {
    const int tab = pgcMainContainer->tabBar()->tabAt(pos);
    if (tab >= 0 && tab != activeIndex())
        pgcMainContainer->setCurrentIndex(tab);  // as a click: its OnChange runs
}

// Close page is enabled only on sheets after PageDeviceInfo.
void TMainForm::PopupClosePopup() { mnClosePage->setEnabled(activeIndex() > PageDeviceInfo); }
