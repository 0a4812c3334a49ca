// The main window's node search commands of the networked platform.
#include "MainForm.h"

#include "AppForms.h"
#include "NodeSearchDialogs.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"

#include <memory>

void TMainForm::smnu_ResearchDeviceClick() {
    const QString question =
        AxesPresent.load() == 0
            ? LangText("원격 노드를 탐색 하시겠습니까?", "Would you like to search the remote node?",
                       "遠隔 ノ-ドを 探索しますか?")
            : LangText("원격 노드를 재탐색 합니다. 재탐색 시 기존 노드 정보가 소실될 수 있습니다. 진행하시겠습니까?",
                       "Re-search remote nodes. But Re-search information, the existing nodes can be Flea. Are "
                       "You Sure?",
                       "遠隔 ノ-ドを 再探索します. 再探索 時 旣存 ノ-ドの 情報が 消失することができます. 進行しますか?");
    if (Ask(question, 1) != 6 || !PlatformSelectForm)
        return;
    NodeSearchRequested = 1;
    auto progress = std::make_unique<TfrmProgressBar>(this);
    progress->show();
    // No poll pass may reach the library object the binding replaces.
    PlatformCalls().HoldStatusPoller();
    PlatformSelectForm->ChosenPlatform = PlatformNwio;
    PlatformSelectForm->BindPlatform();
    AxesPresentMirror = AxisCount.load() > 0 ? 1 : 0;
    ResetToolbarImages();
    progress->Done.store(1);
    progress.reset();  // waits until its worker has ended
}

void TMainForm::mnNodeSearchConfigClick() {
    TfrmNwioSearchConfig dialog(this);
    dialog.exec();
}
