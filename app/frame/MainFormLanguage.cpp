// The main window's languages: re-captioning from the caption files and the
// compiled-in tab captions, the start tab's caption, the status label, and
// the menu bar that opens the six menus.
#include "MainForm.h"

#include "LanguageFiles.h"
#include "PlatformLibraryCalls.h"
#include "ProcessValues.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Captions of the work-page tabs 4 to 14 in Korean, English and Japanese;
// Chinese takes them from its caption file.
struct TabCaptions {
    // The sheet index in pgcMainContainer whose tab gets the caption.
    int page;
    // Indexed by the language code that LocaliseMainWindow takes: 0, 1 or 2.
    const char* text[3];
    // The key looked up in the caption file when the language code is 3.
    const char* chineseKey;
};
constexpr TabCaptions WorkTabCaptions[] = {
    {PageHomeReturn, {"원점 복귀 작업", "Home Return", "ホ-ム リタ-ン"}, "Op1HomeReturn"},
    {PageP2P, {"단축/다축 이송", "Point to Point", "單/多軸 移送"}, "Op1Point2Point"},
    {PageLinear, {"직선 보간 작업", "Linear Interporlation", "直線 補間 作業"}, "Op1LinearIntp"},
    {PageCircular, {"원호 보간 작업", "Circular Interporlation", "圓弧 補間 作業"}, "Op1CircularIntp"},
    {PageMasterSlave, {"Master&Slave 작업", "Master&Slave Move", "Master&Slave 作業"}, "Op1MasterSlave"},
    {PagePositionCompare, {"위치 비교 출력(CMP)", "Position Compare", "位置 比較 出力"}, "Op1PosCompare"},
    {PageManualPulsar, {"Manual Pulsar (PA/PB)", "Manual Pulsar (PA/PB)", "マニュアル パルス(PA/PB)"},
     "Op1ManualPulsar"},
    {PageExternalSwitch, {"외부 스위치 이송", "External Switch", "外部 スィッチ 移送"}, "Op1ExtSwitch"},
    {PageListedMotion, {"리스트 모션", "Listed Motion", "リスト モ-ション"}, "Op1ListedMotion"},
    {PageHelical, {"헬리컬 보간", "Helical Interporlation", "ヘルリカル 補間"}, "Op1HelicalIntp"},
    {PageSpline, {"스플라인 보간", "Spline Interporlation", "スプライン 補間"}, "Op1SplineIntp"},
};

} // namespace

void TMainForm::setTabCaption(int index, const QString& caption) {
    pgcMainContainer->setTabText(index, LiteralCaption(caption));
}

// Codes outside 0..3 leave everything unchanged. The caption file of the code is read before any
// caption is set, because the code-3 tab captions and every menu caption come from it. The menu
// bar is laid out again after its labels change.
void TMainForm::LocaliseMainWindow(int languageCode) {
    if (languageCode < 0 || languageCode > 3)
        return;
    LanguageFileCaptions.assign(languagefiles::readCaptionFile(languagefiles::filePath(languageCode)));
    for (const TabCaptions& t : WorkTabCaptions)
        setTabCaption(t.page, languageCode == 3 ? LanguageFileCaptions[t.chineseKey]
                                                : QString::fromUtf8(t.text[languageCode]));
    for (const languagefiles::CaptionKey& k : languagefiles::CaptionKeys) {
        const QString value = LanguageFileCaptions[k.key];
        const QString control = QString::fromLatin1(k.control);
        // A control named lblMenu and a number is a menu-bar label: for lblMenu2, mid(7) skips the
        // seven letters of the prefix and gives 2, so lblMenu[2] takes the caption.
        if (control.startsWith(QLatin1String("lblMenu"))) {
            const int m = control.mid(7).toInt();
            lblMenu[m]->setText(ShownCaption(value));
        } else if (QAction* item = menuItem(k.control)) {
            item->setText(value);
        }
    }
    LayoutMenuBar();
    // The active page again, so that it re-captions itself; the start sheet
    // would open the platform chooser and is not a page.
    const int active = activeIndex();
    if (active != PageStartup)
        OpenWorkPage(active);
}

void TMainForm::LoadStartTabCaption() {
    char buffer[256] = {};
    // The buffer is zeroed and StringLoad is allowed 255 bytes, then the last byte is cleared
    // again, so the text is always terminated.
    PlatformCalls().StringLoad(0, buffer, 255);
    buffer[255] = 0;
    pgcMainContainer->setTabText(PageStartup, LiteralCaption(QString::fromUtf8(buffer)));
}

// On the PCI platform the library turns the code into text; on any other platform the bare number
// is shown. The second argument is not used.
void TMainForm::ShowLibraryResult(int code, int) {
    QString text;
    if (DevicePlatform.load() == PlatformPci) {
        char buffer[260] = {};
        PlatformCalls().mmErrGetString(code, buffer, 260);
        buffer[259] = 0;
        text = QString::fromUtf8(buffer);
    } else {
        text = QString::number(code);
    }
    if (text == QLatin1String("Unknown error"))
        text = QString::number(code) + QStringLiteral(" : ") + text;
    lblAppState->setText(text);
}

// Tags 0 to 5 are the same numbers that index lblMenu; any other tag has no menu.
QMenu* TMainForm::menuOfTag(int tag) const {
    switch (tag) {
    case 0: return pmMain;
    case 1: return pmSettings;
    case 2: return pmOperations;
    case 3: return pmTools;
    case 4: return pmView;
    case 5: return pmHelp;
    default: return nullptr;
    }
}

void TMainForm::sbtnMainMenu0Click(int tag) {
    QMenu* menu = menuOfTag(tag);
    if (!menu)
        return;
    QLabel* label = lblMenu[tag];
    // The menu opens at the label's bottom-left corner, mapped to screen coordinates.
    menu->popup(label->mapToGlobal(QPoint(0, label->height())));
}
