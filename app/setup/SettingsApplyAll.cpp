// Apply All: the configuration image of the bound platform brought to the
// device, after the moves of the operation pages are stopped.
#include "SettingsForm.h"

#include "AppForms.h"
#include "MainForm.h"
#include "MotDevMapForm.h"
#include "MotSetAdvForm.h"
#include "MotSetBasicForm.h"
#include "MotSetHomeForm.h"
#include "MotionConfig.h"
#include "MsgBox.h"
#include "PageIndex.h"
#include "PageMoveStops.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SetupPage.h"
#include "SpinNumber.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"

#include <QLabel>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPci = 0, kNwio = 1, kRtex = 2, kMech = 3;

QString text3(const char* kor, const char* eng, const char* jpn) {
    return QString::fromUtf8(LanguageText(kor, eng, jpn));
}

// The defined boards match the installed ones: as many as the device map
// page last found, and each of them found in a slot.
bool definedBoardsInstalled(TMotDevMapForm* map, int platform) {
    const ByteView image = WorkDataBlock(platform).sub(workdata::configImageOffset(platform), motioncfg::PciImageSize);
    const motioncfg::PciConfigImage defined(image);
    const int installed = map ? std::clamp<int>(map->InstalledCount(), 0, 16) : 0;
    if (!defined.valid() || defined.DefinedDeviceCount() != installed) return false;
    for (int i = 0; i < defined.definedCount(); ++i)
        if (defined.device(i).DeviceSlot() < 0) return false;
    return true;
}

// "(%) (5000 PPS)" from the speed page's value and the ratio in percent.
void setRealLabel(QWidget* p2p, const char* label, const char* ratio, TQUENSpinEdit* value, const char* unit) {
    auto* l = p2p->findChild<QLabel*>(QLatin1String(label));
    auto* r = p2p->findChild<TQUENSpinEdit*>(QLatin1String(ratio));
    if (!l || !r || !value) return;
    l->setText(QStringLiteral("(%) (") + FormatGeneral(value->GetValue() * r->GetValue() * 0.01) + QLatin1Char(' ') +
               QString::fromUtf8(unit) + QLatin1Char(')'));
}

} // namespace

void TSettingsForm::btnSettings_ApplyAllClick(QObject*) {
    const int p = DevicePlatform.load();
    // No configuration of MECHATROLINK-III reaches its device from here.
    if (p == kMech) return;

    // 1. Ask before stopping anything that runs.
    const QString moving = MovingAxesText();
    if (!moving.isEmpty()) {
        const QString question =
            moving + text3(" 축이 동작 중입니다. 동작 중인 축을 정지하고 모션 설정 파일의 정보로 초기화하시겠습니까?",
                           " Running. Would you Stop the running axes and initializing from motion config file's "
                           "information?.",
                           " 軸が動作中です。動作中の軸を停止し、モーション設定ファイルの情報で初期化しますか?");
        if (ask(question, 1) != TfrmMsg::kResultOk) return;
    }

    // 2. Stop the pages whose moves are flagged; the helical and spline
    // moves too, so nothing runs while the configuration changes under it.
    if (MainForm) StopFlaggedPageMoves(*MainForm, PageStopColumns::HomeToCircularAndFree);

    // 3. The point-to-point page's speeds as the speed page sets them.
    if (WorkPage* p2p = MainForm ? MainForm->Page(PageP2P) : nullptr) {
        if (SetupPage* speed = page(SetupSlot::Speed)) {
            QWidget* w = p2p->widget();
            setRealLabel(w, "lblP2P_VelReal", "csedtP2P_VelR",
                         speed->findChild<TQUENSpinEdit*>(QStringLiteral("csedtMotSpd_Velocity")), "PPS");
            setRealLabel(w, "lblP2P_AccReal", "csedtP2P_AccR",
                         speed->findChild<TQUENSpinEdit*>(QStringLiteral("csedtMotSpd_Acceleration")), "PPS²");
            setRealLabel(w, "lblP2P_DecReal", "csedtP2P_DecR",
                         speed->findChild<TQUENSpinEdit*>(QStringLiteral("csedtMotSpd_Deceleration")), "PPS²");
        }
    }

    // 4. The apply of the platform.
    switch (p) {
    case kPci:
        if (definedBoardsInstalled(MotDevMapForm, p)) {
            const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), motioncfg::PciImageSize);
            if (CPmxLib::mmAdvInitFromTpxBuffer(image.data()) != 0) {
                CPmxLib::mmErrShowLast(static_cast<void*>(window()));
                return;
            }
            if (MonitoringForm) MonitoringForm->ShowDeviceList();
            ask(text3("모든 TPX 설정이 적용되었습니다!", "All TPX properties are applied successfully!",
                      "すべての TPX 設定が適用されました!"),
                0);
        } else {
            ask(text3("장착된 장치가 정의된 장치와 달라 'tpx2 파일'의 모션 설정으로 초기화하지 않습니다.",
                      "Initialize motion config from 'tpx2 file' is Not going because equipped device is different "
                      "from defined device.",
                      "装着されたデバイスが定義されたデバイスと異なるため、'tpx2 ファイル'のモーション設定で初期化しません。"),
                0);
        }
        break;
    case kRtex:
        if (definedBoardsInstalled(MotDevMapForm, p)) {
            const motioncfg::RtexConfigImage image(
                WorkDataBlock(p).sub(workdata::configImageOffset(p), motioncfg::RtexImageSize));
            const int axes = std::clamp(AxisCount.load(), 0, motioncfg::AxisRecordCount);
            int failedAxis = -1, failure = 0;
            // Every write is looked at: a negative result ends the loop (a
            // positive one is the axis's board error, the write done all the same).
            for (int a = 0; a < axes && failedAxis < 0; ++a) {
                const motioncfg::RtexAxisRecord r = image.record(a);
                const std::function<int()> writes[] = {
                    [&] { return CCxLib::xCfgSetMioProperty(a, 0, r.ElLogic()); },
                    [&] { return CCxLib::xCfgSetMioProperty(a, 1, r.ElLogic2()); },
                    [&] { return CCxLib::xCfgSetMioProperty(a, 2, r.OrgLogic()); },
                    [&] { return CCxLib::xCfgSetMioProperty(a, 3, r.ElStopMode()); },
                    [&] { return CCxLib::xCfgSetMioProperty(a, 4, r.InpEnable()); },
                    [&] { return CCxLib::xCfgSetSoftLimit(a, r.SoftLimitEnable(), r.SoftLimitNeg(), r.SoftLimitPos()); },
                };
                for (const auto& write : writes) {
                    const int rc = write();
                    if (rc < 0) {
                        failedAxis = a;
                        failure = rc;
                        break;
                    }
                }
            }
            if (MonitoringForm) MonitoringForm->ShowDeviceList();
            if (failedAxis < 0)
                ask(text3("모든 DWZ 설정이 적용되었습니다!", "All DWZ properties are applied successfully!",
                          "すべての DWZ 設定が適用されました!"),
                    0);
            else
                ask(text3("%1 축에 DWZ 설정을 적용하지 못했습니다 (%2).", "Applying DWZ properties failed on axis %1 (%2).",
                          "軸 %1 に DWZ 設定を適用できませんでした (%2)。")
                        .arg(failedAxis)
                        .arg(failure),
                    0);
        } else {
            ask(text3("장착된 장치가 정의된 장치와 달라 'dwz2 파일'의 모션 설정으로 초기화하지 않습니다.",
                      "Initialize motion config from 'dwz2 file' is Not going because equipped device is different "
                      "from defined device.",
                      "装着されたデバイスが定義されたデバイスと異なるため、'dwz2 ファイル'のモーション設定で初期化しません。"),
                0);
        }
        break;
    case kNwio: {
        // The setup pages' own Apply buttons, each for the selected axis or
        // every axis with "To All"; nothing more follows.
        auto* basic = static_cast<TMotSetBasicForm*>(page(SetupSlot::Basic));
        auto* home = static_cast<TMotSetHomeForm*>(page(SetupSlot::Home));
        auto* adv = static_cast<TMotSetAdvForm*>(page(SetupSlot::Advanced));
        if (basic) {
            basic->btnMotBasic_AlmApplyClick();
            basic->btnMotBasic_ElApplyClick();
            basic->btnMotBasic_InpLogicApplyClick();
        }
        if (home) {
            home->btnMotHome_EzLogicApplyClick();
            home->btnMotHome_OrgLogicApplyClick();
        }
        if (adv) {
            adv->btnMotAdv_ClrSignalTypeApplyClick();
            adv->btnMotAdv_StaSignalTypeApplyClick();
            adv->bbtnMotAdv_DrLogicApplyClick();
            adv->bbtnMotAdv_LtcLogicApplyClick();
            adv->bbtnMotAdv_SdLogicApplyClick();
            adv->bbtnMotAdv_SvonLogicApplyClick();
        }
        return;
    }
    default:
        break;
    }

    // 5. Colours, the installed boards, the helical page's boards and the
    // device list again. The page on show loads anew: it may show what the
    // device held before (the basic page does), which its own Apply would
    // then write back over what was just applied.
    if (MotDevMapForm) MotDevMapForm->ReadInstalled();
    auto refresh = [](SetupPage* sp) {
        if (!sp) return;
        if (sp->isVisible())
            sp->LoadConfig();
        else
            sp->RefreshColours();
    };
    for (SetupSlot s : {SetupSlot::Basic, SetupSlot::Home, SetupSlot::Speed}) refresh(page(s));
    if (p == kPci || p == kRtex)
        for (SetupSlot s : {SetupSlot::Event, SetupSlot::Advanced}) refresh(page(s));
    if (WorkPage* helical = MainForm ? MainForm->Page(PageHelical) : nullptr) helical->UpdateDeviceList();
    if (MonitoringForm) {
        if (p == kPci) MonitoringForm->ListPciDevices();
        if (p == kRtex) MonitoringForm->ListRtexDevices();
    }
}
