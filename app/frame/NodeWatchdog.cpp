// The node watchdog of the networked platform, on the hidden base page:
// every 100 ms it reads each searched node's activity, reports a node that
// went silent (asking whether to stop the moves running on it) and, when
// the node answers again, stops those moves and reports the reconnection.
#include "PlatformBaseForm.h"

#include "MainForm.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "NodeTables.h"
#include "PageMoveStops.h"
#include "PlatformLibraryCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"

namespace {

QString byLanguage(const QString& kor, const QString& eng, const QString& jpn) {
    if (LanguageKOR)
        return kor;
    if (LanguageJPN)
        return jpn;
    return eng;
}

bool nodeMoves(int nodeId) {
    for (int c : {MoveHomeReturn, MovePointToPoint, MoveLinear, MoveCircular})
        if (MoveFlag(PlatformNwio, nodeId, c))
            return true;
    return false;
}

// Another prompt holds the box, also while it is closing: it is not touched
// until its modal loop has returned.
bool boxOpen() { return MsgBox && MsgBox->InUse(); }

} // namespace

void TPlatformBaseForm::tmrActiveTimer() {
    if (DevicePlatform.load() != PlatformNwio || !MainForm || MainForm->NodeSearchRequested != 1)
        return;
    showConnectedMessages();
    LostNodeList.clear();
    ByteView block = WorkDataBlock(PlatformNwio);
    const int nodes = SearchedNodeCount(block);
    for (int p = 0; p < nodes; ++p) {
        const ByteView rec = NodeTableRecord(block, p);
        const int id = rec.i32(nodetable::NodeId);
        if (id < 0 || id >= WatchedNodeIds)
            continue;
        int active = rec.i32(nodetable::Active);
        PlatformCalls().eGnNodeIsActive(id, &active);
        rec.setI32(nodetable::Active, active);
        if (active == 0 && NodeActive[id] == 1) {
            NodeActive[id] = 0;
            LostNodeList += LanguageKOR ? QString::number(id) + QString::fromUtf8("번")
                                        : QStringLiteral(" No. ") + QString::number(id);
            const bool ask = nodeMoves(id);
            lostMessage_ = byLanguage(
                LostNodeList + QString::fromUtf8(" 노드의 통신 에러가 발생했습니다.") +
                    (ask ? QString::fromUtf8("\n이송중인 명령을 정지하시겠습니까?") : QString()),
                QStringLiteral("Communication error occured on node ") + LostNodeList +
                    (ask ? QStringLiteral("\nWould you stop the move command?") : QString()),
                LostNodeList + QString::fromUtf8(" ノ-ドの 通信エラ-が 發生しました.") +
                    (ask ? QString::fromUtf8("\n移送中の 命令を 停止しますか?") : QString()));
            MsgNodeIndex = p;
            tmrNodeInfoMsg->start();
        } else if (active == 1 && NodeActive[id] == 0) {
            NodeActive[id] = 1;
            if (NodeStopAnswer[id] == 1)
                StopFlaggedPageMovesOfRow(*MainForm, id);
            const QString n = QString::number(id);
            connectedMessages_.push_back(
                byLanguage(n + QString::fromUtf8("번 ") + QString::fromUtf8(" 노드의 통신이 연결되었습니다."),
                           QStringLiteral("Communication connected on node No.") + n,
                           n + QString::fromUtf8("番 ") + QString::fromUtf8(" ノ-ドの 通信が 繫がれました.")));
            showConnectedMessages();
        }
    }
}

void TPlatformBaseForm::showConnectedMessages() {
    if (showingConnected_ || connectedMessages_.empty() || boxOpen() || !MsgBox)
        return;
    showingConnected_ = true;
    tmrActive->stop();
    while (!connectedMessages_.empty() && !boxOpen()) {
        const QString text = connectedMessages_.front();
        connectedMessages_.erase(connectedMessages_.begin());
        MsgBox->SetMessage(text, 0);
        MsgBox->ShowModal();
    }
    tmrActive->start();
    showingConnected_ = false;
}

void TPlatformBaseForm::tmrNodeInfoMsgTimer() {
    // A due message waits for the first tick after the open prompt closes.
    if (boxOpen() || !MsgBox)
        return;
    tmrNodeInfoMsg->stop();
    MsgBox->SetMessage(lostMessage_, 1);
    const int answer = MsgBox->ShowModal();
    const int id = NodeTableRecord(WorkDataBlock(PlatformNwio), MsgNodeIndex).i32(nodetable::NodeId);
    if (id >= 0 && id < WatchedNodeIds)
        NodeStopAnswer[id] = answer == TfrmMsg::kResultOk ? 1 : 0;
}

void TPlatformBaseForm::ResetNodeFlags() {
    if (DevicePlatform.load() == PlatformNwio)
        for (int i = 0; i < WatchedNodeIds; ++i)
            NodeActive[i] = NodeStopAnswer[i] = 0;
    if (AxisCount.load() < 1)
        return;
    // A node active at the search is watched; one already silent is
    // reported only after it has answered once.
    ByteView block = WorkDataBlock(PlatformNwio);
    const int nodes = SearchedNodeCount(block);
    for (int p = 0; p < nodes; ++p) {
        const ByteView rec = NodeTableRecord(block, p);
        const int id = rec.i32(nodetable::NodeId);
        if (id >= 0 && id < WatchedNodeIds)
            NodeActive[id] = rec.i32(nodetable::Active);
    }
    PlatformCalls().ReleaseStatusPoller();
}
