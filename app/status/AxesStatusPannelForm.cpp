/*
 * Builds the status strip: the bound platform with a summary of its devices, four servo LEDs with
 * axis numbers for a sliding window of axes, four shift buttons and a blinking emergency-stop
 * button, all painted from skin strips. InitPlatform is meant to run once a platform is bound,
 * because it releases the board hold, resets the emergency look and the axis window, and starts
 * the 55 ms status timer. Each tick RefreshAxesStatus gets every shown axis's motion state and
 * writes it into the main form's bottom labels. On RTEX and MECHATROLINK-III the state is read
 * live from the device; on the other platforms it comes from AxisStatusSnapshot. The LED is
 * repainted only when its frame changes, and a newly raised alarm goes to SetEmergencyOnAlarm.
 * EmgState is read from the PCI library or the NWIO nodes, but on the two board platforms the
 * strip keeps it itself, with BoardHold and StopEveryBoardAxis.
 */
#include "AxesStatusPannelForm.h"

#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "MonitorWindow.h"
#include "MotionStateText.h"
#include "NodeData.h"
#include "ORBVIEW.h"
#include "PageMoveStops.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
// Frame sizes used to cut the skin strips: one LED, one shift button, and the emergency button
// before any resize.
constexpr QSize LedSize{20, 20};
constexpr QSize ShiftSize{24, 22};
constexpr QSize EmgSize{96, 30};

// Both tables are indexed by DevicePlatform, so only 0 to 3 are valid; UpdatePlatformLabel checks
// that range before it reads either one.
const char* const NoAxesText[] = {"Platform > PCI Motion : None", "Platform > NWIO Motion : None",
                                  "Platform > RTEX Motion : None", "Platform > Mechatrolink Motion : None"};
const char* const AxesText[] = {"Platform > PCI Motion :", "Platform > NWIO Motion :", "Platform > RTEX Motion :",
                                "Platform > Mechatrolink Motion :"};

struct Model {
    int platform;
    uint16_t id;
    const char* text;
};
// Maps a platform and a device id to a model name. Platform 1 has no entries, and DeviceSummary
// lists the models in this table's order.
constexpr Model Models[] = {{0, 0xB210, "QX210"}, {0, 0xB220, "QX220"}, {0, 0xB240, "QX240"},
                            {0, 0xB260, "QX260"}, {0, 0xB224, "QX220a"}, {2, 0xB610, "QX610"},
                            {3, 0xB640, "QX640"}};

// Linear scan where the first match wins; a pair missing from the table gives "Unknown".
QString modelName(int platform, uint16_t id) {
    for (const Model& m : Models)
        if (m.platform == platform && m.id == id)
            return QString::fromLatin1(m.text);
    return QStringLiteral("Unknown");
}

// The axes a board's device library numbers: 0 to 31.
constexpr int BoardAxes = 32;

// One group emergency stop of every axis of the bound board, from any thread.
void StopBoardGroup() {
    // The count is clamped so the fixed array below can't overflow: with AxisCount 40 the stop
    // covers axes 0 to 31.
    const int count = std::min(AxisCount.load(), BoardAxes);
    if (count < 1)
        return;
    int axes[BoardAxes];
    // Fills the list with 0, 1, ..., count-1, so the group stop always starts at axis 0.
    std::iota(axes, axes + count, 0);
    // Any platform other than the two boards sends no stop.
    switch (DevicePlatform.load()) {
    case PlatformRtex: CCxLib::xMxStopEmg(count, axes); break;
    case PlatformMechatrolink: CCcLib::cMxStopEmg(count, axes); break;
    default: break;
    }
}

// A board takes a request in far less; a start stuck longer in the device
// still stops the board itself once it lands, after the strip has returned.
constexpr std::chrono::milliseconds StartsUnderWayBound{1000};

// The two platforms on which the strip, not the device, keeps the emergency state.
bool boardPlatform(int platform) { return platform == PlatformRtex || platform == PlatformMechatrolink; }

// RTEX and MECHATROLINK-III state texts of the strip.
QString deviceStateText(int state) {
    // Maps a device state to a text: 0 → entry 0, 1 to 3 → entries 11 to 13, 4 → entry 10, 5 to 16
    // → the same index, and anything else → the number itself. For example, state 2 shows
    // MotionStateText[12].
    if (state == 0)
        return QString::fromLatin1(MotionStateText[0]);
    if (state >= 1 && state <= 3)
        return QString::fromLatin1(MotionStateText[state + 10]);
    if (state == 4)
        return QString::fromLatin1(MotionStateText[10]);
    if (state >= 5 && state <= 16)
        return QString::fromLatin1(MotionStateText[state]);
    return QString::number(state);
}
} // namespace

// Motion state read from an RTEX or MECHATROLINK-III device: -1 when a read
// fails, 0 when the axis is in no motion.
int ReadDeviceMotionState(int platform, int axis) {
    // Reads the motion mode first. Mode 4 reads the state per axis, modes 0 to 3 read it by mode
    // index, and any other mode gives 0. That includes a mode left at -1.
    int mode = -1;
    int state = -1;
    if (platform == PlatformRtex) {
        CCxLib::xStGetMotionMode(axis, &mode);
        if (mode == 4)
            CCxLib::xStSxReadMotionState(axis, &state);
        else if (mode >= 0 && mode <= 3)
            CCxLib::xStIxReadMotionState(mode, &state);
        else
            state = 0;
    } else {
        // Every platform other than RTEX takes this branch, so callers pass only RTEX or
        // MECHATROLINK-III.
        CCcLib::cStGetMotionMode(axis, &mode);
        if (mode == 4)
            CCcLib::cStSxReadMotionState(axis, &state);
        else if (mode >= 0 && mode <= 3)
            CCcLib::cStIxReadMotionState(mode, &state);
        else
            state = 0;
    }
    // Stays -1 only when the chosen state read doesn't write it.
    return state;
}

// Fixed pixel layout. lib_ comes from GetSelLib and is only stored here.
TAxesStatusPannelForm::TAxesStatusPannelForm(QWidget* owner) : QWidget(owner), lib_(GetSelLib()) {
    setObjectName(QStringLiteral("TAxesStatusPannelForm"));
    resize(1000, 33);

    lblPlatform_ = new QLabel(QStringLiteral("Platform > PCI Motion :"), this);
    lblPlatform_->setObjectName(QStringLiteral("lblPlatform"));
    lblPlatform_->setGeometry(12, 9, 200, 16);
    QPalette white = lblPlatform_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblPlatform_->setPalette(white);
    // The field is created before its label, so as a later sibling the label stacks above it.
    pnlPlatformInfo = new QWidget(this);
    pnlPlatformInfo->setObjectName(QStringLiteral("pnlPlatformInfo"));
    pnlPlatformInfo->setGeometry(210, 6, 420, 22);
    // A light field under the summary, where its black or red text reads.
    pnlPlatformInfo->setAutoFillBackground(true);
    QPalette field = pnlPlatformInfo->palette();
    field.setColor(QPalette::Window, QColor(236, 239, 243));
    pnlPlatformInfo->setPalette(field);
    lblPlatformInfo_ = new QLabel(QStringLiteral("None"), this);
    lblPlatformInfo_->setObjectName(QStringLiteral("lblPlatformInfo"));
    lblPlatformInfo_->setGeometry(217, 9, 410, 16);
    // Starts at 0, the colour value the NWIO refresh uses once every node answers.
    SetLabelColour(lblPlatformInfo_, 0);

    imgAxesShiftBg = new QLabel(this);
    imgAxesShiftBg->setObjectName(QStringLiteral("imgAxesShiftBg"));
    // Wide enough for four 24 px buttons plus 10 px: 4*24+10 = 106.
    imgAxesShiftBg->setGeometry(880, 4, 4 * ShiftSize.width() + 10, 26);
    imgAxesShiftBg->setPixmap(StatusSkinBackground("BMP_AXES_S_BG", imgAxesShiftBg->size()));
    for (int t = 0; t < 4; ++t) {
        const QByteArray name = "imgAxesShift" + QByteArray::number(t);
        auto* b = new SkinLabel(this, name.constData(), t);
        b->setGeometry(885 + t * ShiftSize.width(), 6, ShiftSize.width(), ShiftSize.height());
        const QByteArray strip = "BMP_AXES_SHIFT" + QByteArray::number(t);
        // Three frames per button: 0 normal, 1 hover, 2 pressed, as the handlers below paint them.
        axesShift_[static_cast<size_t>(t)] = StatusSkinStrip(strip.constData(), ShiftSize, 3);
        const QPixmap& s = axesShift_[static_cast<size_t>(t)];
        // The handlers capture the button and a copy of its strip, so they don't read axesShift_
        // again later.
        b->onEnter = [b, s] { PaintSkinFrame(b, s, 1); };
        b->onLeave = [b, s] { PaintSkinFrame(b, s, 0); };
        b->onPress = [b, s] { PaintSkinFrame(b, s, 2); };
        b->onRelease = [b, s] { PaintSkinFrame(b, s, 0); };
        // The tag picks the shift direction in onAxesShiftClickEvent.
        b->onClick = [this, t] { onAxesShiftClickEvent(t); };
        imgAxesShift[static_cast<size_t>(t)] = b;
    }

    // The four servo LEDs with their axis numbers, docked into the main window.
    pnlAxesLed_ = new QWidget(this);
    pnlAxesLed_->setObjectName(QStringLiteral("pnlAxesLed"));
    // Four 44 px slots, each with an LED at x+2 and its axis number at x+24.
    pnlAxesLed_->resize(4 * 44, 26);
    imgAxedLedBg = new QLabel(pnlAxesLed_);
    imgAxedLedBg->setObjectName(QStringLiteral("imgAxedLedBg"));
    imgAxedLedBg->setGeometry(0, 0, 4 * 44, 26);
    imgAxedLedBg->setPixmap(StatusSkinBackground("BMP_SERVO_LED_BG", imgAxedLedBg->size()));
    // LED frames as RefreshAxesStatus uses them: 0 servo off, 1 servo on, 2 moving, 3 alarm.
    servoLed_ = StatusSkinStrip("BMP_SERVO_LED", LedSize, 4);
    for (int s = 0; s < 4; ++s) {
        const QByteArray led = "imgServoLed" + QByteArray::number(s);
        auto* l = new SkinLabel(pnlAxesLed_, led.constData(), s);
        l->setGeometry(2 + s * 44, 3, LedSize.width(), LedSize.height());
        // The LED toggles on release and its number on click; both toggle the servo of the axis
        // shown in that slot.
        l->onRelease = [this, s] { ServoON_Click(s); };
        imgServoLed[static_cast<size_t>(s)] = l;
        const QByteArray idx = "AxisIdx" + QByteArray::number(s);
        auto* n = new SkinLabel(pnlAxesLed_, idx.constData(), s);
        n->setGeometry(24 + s * 44, 5, 18, 16);
        // 0 to 3 matches the default WindowAxes until UpdateAxisLabels rewrites it.
        n->setText(QString::number(s));
        n->setPalette(white);
        n->onClick = [this, s] { ServoON_Click(s); };
        AxisIdx[static_cast<size_t>(s)] = n;
    }
    pnlAxesLed_->hide();

    pnlEmg_ = new QWidget(this);
    pnlEmg_->setObjectName(QStringLiteral("pnlEmg"));
    pnlEmg_->resize(EmgSize);
    // Five frames: 0 to 2 are normal, hover and pressed on imgEmgStop0; 3 and 4 are the two blink
    // frames on imgEmgStop1.
    btnEmg_ = StatusSkinStrip("BMP_BTN_EMG", EmgSize, 5);
    imgEmgStop1 = new SkinLabel(pnlEmg_, "imgEmgStop1", 1);
    imgEmgStop1->setGeometry(0, 0, EmgSize.width(), EmgSize.height());
    // Created second, so the off face lies on top at first; showEmgImage later raises whichever
    // face matches the state.
    imgEmgStop0 = new SkinLabel(pnlEmg_, "imgEmgStop0", 0);
    imgEmgStop0->setGeometry(0, 0, EmgSize.width(), EmgSize.height());
    imgEmgStop0->onEnter = [this] { PaintSkinFrame(imgEmgStop0, btnEmg_, 1); };
    imgEmgStop0->onLeave = [this] { PaintSkinFrame(imgEmgStop0, btnEmg_, 0); };
    imgEmgStop0->onPress = [this] { PaintSkinFrame(imgEmgStop0, btnEmg_, 2); };
    imgEmgStop0->onClick = [this] { onEmgStopClickEvent(); };
    // Either face toggles the stop, so a click works whichever one is raised.
    imgEmgStop1->onClick = [this] { onEmgStopClickEvent(); };
    PaintSkinFrame(imgEmgStop1, btnEmg_, 3);
    // Watches the panel so that a resize refits both faces.
    pnlEmg_->installEventFilter(this);
    pnlEmg_->hide();

    tmrAxesStatus = new QTimer(this);
    tmrAxesStatus->setObjectName(QStringLiteral("tmrAxesStatus"));
    tmrAxesStatus->setInterval(55);
    connect(tmrAxesStatus, &QTimer::timeout, this, [this] { tmrAxesStatusTimer(); });
    tmrEmgStop = new QTimer(this);
    tmrEmgStop->setObjectName(QStringLiteral("tmrEmgStop"));
    tmrEmgStop->setInterval(300);
    // The "Tag" property flips between 0 and 1 so the blink alternates frames 3 and 4.
    tmrEmgStop->setProperty("Tag", 0);
    connect(tmrEmgStop, &QTimer::timeout, this, [this] { tmrEmgStopTimer(); });

    // The background is cut larger than the 1000 x 33 widget; paintEvent draws it at the widget's
    // size.
    background_ = StatusSkinBackground("BMP_TOPC_STATE_BG", QSize(1012, 53));
    // Paints the resting frames once every button and strip exists.
    for (int t = 0; t < 4; ++t)
        PaintSkinFrame(imgAxesShift[static_cast<size_t>(t)], axesShift_[static_cast<size_t>(t)], 0);
    PaintSkinFrame(imgEmgStop0, btnEmg_, 0);
}

TAxesStatusPannelForm::~TAxesStatusPannelForm() {
    // Both timers stop first, so no tick runs while the widget is being torn down.
    FormClose();
    BoardHold.Release();  // nothing is left to release it
}

void TAxesStatusPannelForm::FormClose() {
    tmrAxesStatus->stop();
    tmrEmgStop->stop();
}

QLabel* TAxesStatusPannelForm::stateLabel(int slot) const {
    // With no main form there is no label, and callers then skip the write.
    return MainForm ? MainForm->lblButtomAxis[slot] : nullptr;
}

QLabel* TAxesStatusPannelForm::axisLabel(int slot) const {
    return MainForm ? MainForm->lblButtomAxisLable[slot] : nullptr;
}

// The platform codes 0, 2 and 3 match those in the Models table.
QString TAxesStatusPannelForm::PciModelName(uint16_t id) { return modelName(0, id); }
QString TAxesStatusPannelForm::RtexModelName(uint16_t id) { return modelName(2, id); }
QString TAxesStatusPannelForm::MechModelName(uint16_t id) { return modelName(3, id); }

QString TAxesStatusPannelForm::DeviceSummary(int platform, const InstalledDeviceList& list) {
    // Capped at 16, the most records the list holds.
    const int boards = list.Count > 16 ? 16 : list.Count;
    QString text;
    // Counts each model by resolving every record's id back to its name. Ids missing from the
    // table resolve to "Unknown" and are never counted. For example, two 0xB210 and one 0xB240 on
    // PCI give "QX210(2) QX240(1) " with a trailing space.
    for (const Model& m : Models) {
        if (m.platform != platform)
            continue;
        int count = 0;
        for (int b = 0; b < boards; ++b)
            if (modelName(platform, list.Devices[b].DeviceId) == QLatin1String(m.text))
                ++count;
        if (count > 0)
            text += QStringLiteral("%1(%2) ").arg(QLatin1String(m.text)).arg(count);
    }
    return text.isEmpty() ? QStringLiteral("None") : text;
}

void TAxesStatusPannelForm::InitPlatform() {
    const int platform = DevicePlatform.load();
    // A board's stop held by the strip ends with its bind.
    BoardHold.Release();
    if (platform == PlatformPci) {
        // PCI keeps the emergency state in the library, so it is read rather than reset.
        CPmxLib::mmGnGetEmergency(&EmgState);
    } else if (boardPlatform(platform)) {
        // A board holds no emergency state: a newly bound one starts released.
        showBoardEmergency(0);
        tmrEmgStop->stop();
    }
    const int axes = AxisCount.load();
    if (axes >= 1) {
        // WindowSize limits how many slots RefreshAxesStatus reads; it clamps the value to 0 to 4
        // itself.
        WindowSize = MonitorWindowRule(axes, WindowAxes);
        // With fewer than 4 axes the window can't shift. Otherwise ShiftAxesWindow(5, 0) starts it
        // at axis 0 and tells the monitors its range.
        if (axes < 4) {
            WindowFirst = WindowAxes[0];
            UpdateAxisLabels();
        } else {
            ShiftAxesWindow(5, 0);
        }
        UpdatePlatformLabel();
        // The status timer only runs when at least one axis exists.
        tmrAxesStatus->start();
    } else {
        UpdatePlatformLabel();
    }
    // The LEDs are turned off and LedFrame is reset, so the next refresh repaints by comparing
    // against frame 0.
    for (int s = 0; s < 4; ++s) {
        PaintServoLed(s, 0);
        LedFrame[static_cast<size_t>(s)] = 0;
    }
}

void TAxesStatusPannelForm::ShiftAxesWindow(int mode, int start) {
    // Mode 0 pages back by 4, mode 3 pages forward by 4, and any other mode uses start as given.
    int first = mode == 0 ? start - 4 : (mode == 3 ? start + 4 : start);
    // The first shown axis is clamped to 0 to AxisCount-4. For example, with 10 axes, mode 3 from
    // 4 gives 8, which is clamped to 6, so axes 6 to 9 show.
    const int last = AxisCount.load() - 4;
    if (first >= last)
        first = last;
    // The lower clamp comes last, so with fewer than 4 axes (a negative last) the window starts at
    // 0.
    if (first < 0)
        first = 0;
    WindowFirst = first;
    for (int i = 0; i < 4; ++i)
        WindowAxes[static_cast<size_t>(i)] = first + i;
    UpdateAxisLabels();
    // Each of the docked form's four monitors gets the new first and last axis, with true passed
    // for modes 2 and up.
    if (MainForm && MainForm->DockedMotionStatusForm)
        for (int m : {0, 1, 2, 3})
            if (MonitorWindow* w = MainForm->DockedMotionStatusForm->Monitor(m))
                w->SetAxesWindow(mode >= 2, WindowAxes[0], WindowAxes[3]);
    // Focus goes back to the current page rather than staying on the strip.
    if (MainForm && MainForm->pgcMainContainer->currentWidget())
        MainForm->pgcMainContainer->currentWidget()->setFocus();
}

void TAxesStatusPannelForm::onAxesShiftClickEvent(int tag) {
    // With fewer than 4 axes there is nothing to shift.
    if (AxisCount.load() < 4)
        return;
    switch (tag) {
    // Tags 0 and 3 page by four axes; tags 1 and 2 step by one, by passing start ∓1 to modes that
    // use start as it is.
    case 0: ShiftAxesWindow(0, WindowAxes[0]); break;
    case 1: ShiftAxesWindow(1, WindowAxes[0] - 1); break;
    case 2: ShiftAxesWindow(2, WindowAxes[0] + 1); break;
    case 3: ShiftAxesWindow(3, WindowAxes[0]); break;
    default: break;
    }
}

void TAxesStatusPannelForm::UpdateAxisLabels() {
    for (int i = 0; i < 4; ++i) {
        // The labels show WindowFirst+i. That agrees with WindowAxes because ShiftAxesWindow and
        // InitPlatform set both.
        AxisIdx[static_cast<size_t>(i)]->setText(QString::number(WindowFirst + i));
        if (QLabel* l = axisLabel(i))
            l->setText(QStringLiteral("Axis %1 :").arg(WindowFirst + i));
    }
}

void TAxesStatusPannelForm::UpdatePlatformLabel() {
    const int platform = DevicePlatform.load();
    // Both text tables hold only platforms 0 to 3.
    if (platform < 0 || platform > 3)
        return;
    // No axes: "None" text, the summary hidden, and every LED off.
    if (AxisCount.load() < 1) {
        lblPlatform_->setText(QString::fromLatin1(NoAxesText[platform]));
        lblPlatform_->adjustSize();
        pnlPlatformInfo->hide();
        lblPlatformInfo_->hide();
        for (int s = 0; s < 4; ++s) {
            PaintServoLed(s, 0);
            LedFrame[static_cast<size_t>(s)] = 0;
        }
        return;
    }
    lblPlatform_->setText(QString::fromLatin1(AxesText[platform]));
    lblPlatform_->adjustSize();
    lblPlatformInfo_->show();
    // The summary sits 5 px right of the platform label at its new, adjusted width.
    lblPlatformInfo_->move(lblPlatform_->x() + lblPlatform_->width() + 5, lblPlatformInfo_->y());
    QString text;
    switch (platform) {
    case PlatformPci:
        // The list is zeroed before enumeration. If enumeration returns nonzero, the text stays
        // empty.
        std::memset(&StripDeviceList, 0, sizeof StripDeviceList);
        if (CPmxLib::mmAdvEnumMotDevices(&StripDeviceList) == 0)
            text = DeviceSummary(0, StripDeviceList);
        break;
    case PlatformNwio: {
        // NWIO lists one entry per node: its id and its number of motion modules.
        const int nodes = statusnodes::Count();
        for (int i = 0; i < nodes; ++i)
            text += QStringLiteral("[%1]Motion(%2) ")
                        .arg(statusnodes::InfoNodeId(i))
                        .arg(statusnodes::InfoMotionModules(i));
        break;
    }
    default:
        // A board platform gets a one-record list with its own model id, so the summary reads, for
        // example, "QX610(1) " on RTEX.
        std::memset(&StripDeviceList, 0, sizeof StripDeviceList);
        StripDeviceList.Count = 1;
        StripDeviceList.Devices[0].DeviceId = platform == PlatformRtex ? 0xB610 : 0xB640;
        text = DeviceSummary(platform, StripDeviceList);
        break;
    }
    lblPlatformInfo_->setText(text);
    // The light field extends 4 px beyond the label on each side and 3 px above and below.
    pnlPlatformInfo->setGeometry(lblPlatformInfo_->geometry().adjusted(-4, -3, 4, 3));
    pnlPlatformInfo->show();
}

void TAxesStatusPannelForm::tmrAxesStatusTimer() {
    // Ticks do nothing while no axis is bound.
    if (AxisCount.load() > 0)
        RefreshAxesStatus();
}

void TAxesStatusPannelForm::RefreshAxesStatus() {
    const int platform = DevicePlatform.load();
    if (platform == PlatformNwio) {
        // Red while any node is lost, black once all answer.
        bool lost = false;
        const int nodes = statusnodes::Count();
        for (int i = 0; i < nodes; ++i)
            if (statusnodes::TableActive(i) == 0)
                lost = true;
        // The colour value is written only when the stored "ColorRef" differs, so an unchanged
        // colour isn't set again every 55 ms.
        const unsigned want = lost ? 255u : 0u;
        if (lblPlatformInfo_->property("ColorRef").toUInt() != want)
            SetLabelColour(lblPlatformInfo_, want);
        // The slots follow as on PCI: the poller reads the same motion state
        // codes, and the networked status word has its alarm in bit 1 too.
    }
    if (platform < 0 || platform > 3)
        return;
    bool alarmRaised = false;
    // Clamps WindowSize to 0 to 4, the number of slots.
    const int size = WindowSize < 0 ? 0 : (WindowSize > 4 ? 4 : WindowSize);
    for (int s = 0; s < size; ++s) {
        const int a = WindowAxes[static_cast<size_t>(s)];
        // Axes outside the snapshot arrays are skipped.
        if (a < 0 || a >= MaxAxes)
            continue;
        int alarm = 0;
        if (platform == PlatformRtex || platform == PlatformMechatrolink) {
            // Boards are read live, and the state is stored so the LED choice below and other
            // readers of the snapshot see it. The alarm is bit 13 of the status word.
            const int state = ReadDeviceMotionState(platform, a);
            AxisStatusSnapshot.MotionState[a].store(state, std::memory_order_relaxed);
            if (QLabel* l = stateLabel(s))
                l->setText(deviceStateText(state));
            alarm = AxisStatusSnapshot.MioStatus[a].load(std::memory_order_relaxed) & (1 << 13);
        } else {
            // Other platforms take the state from the snapshot, showing its name or else its
            // number; the alarm is bit 1.
            const int state = AxisStatusSnapshot.MotionState[a].load(std::memory_order_relaxed);
            const char* name = MotionStateName(state);
            if (QLabel* l = stateLabel(s))
                l->setText(name ? QString::fromLatin1(name) : QString::number(state));
            alarm = AxisStatusSnapshot.MioStatus[a].load(std::memory_order_relaxed) & (1 << 1);
        }
        // LED priority: alarm (3), then moving (2), then servo on or off (1 or 0). A frame is
        // painted only when it changes. alarmRaised is set only on the change into frame 3, so a
        // standing alarm triggers the stop once.
        int& led = LedFrame[static_cast<size_t>(s)];
        if (alarm) {
            if (led != 3) {
                PaintServoLed(s, 3);
                led = 3;
                alarmRaised = true;
            }
        } else if (AxisStatusSnapshot.MotionState[a].load(std::memory_order_relaxed) > 0) {
            if (led != 2) {
                PaintServoLed(s, 2);
                led = 2;
            }
        } else {
            // Servo values other than 0 and 1 leave the LED as it is.
            const int servo = AxisStatusSnapshot.ServoOn[a].load(std::memory_order_relaxed);
            if (servo == 1 && led != 1) {
                PaintServoLed(s, 1);
                led = 1;
            }
            if (servo == 0 && led != 0) {
                PaintServoLed(s, 0);
                led = 0;
            }
        }
    }
    // Called once per tick, however many slots went into alarm.
    if (alarmRaised)
        SetEmergencyOnAlarm();
}

void TAxesStatusPannelForm::SetEmergencyOnAlarm() {
    // PCI turns the stop on only when the library says it is off. NWIO and any other platform
    // return without touching the blink timer.
    switch (DevicePlatform.load()) {
    case PlatformPci:
        CPmxLib::mmGnGetEmergency(&EmgState);
        if (EmgState != 1) {
            EmgState = 1;
            CPmxLib::mmGnSetEmergency(1, 1);
            showEmgImage(1);
        }
        break;
    case PlatformRtex:
    case PlatformMechatrolink:
        // Nothing on the board latched the stop shown, so every rising alarm
        // halts the board again, whatever the button shows.
        StopEveryBoardAxis();
        showBoardEmergency(1);
        break;
    default:
        return;
    }
    // The blink timer follows EmgState.
    if (EmgState != 0)
        tmrEmgStop->start();
    else
        tmrEmgStop->stop();
}

bool TAxesStatusPannelForm::eventFilter(QObject* watched, QEvent* e) {
    // Only the emergency panel's resizes are handled, and the event still goes on to the base
    // filter.
    if (watched == pnlEmg_ && e->type() == QEvent::Resize)
        fitEmergencyButton();
    return QWidget::eventFilter(watched, e);
}

void TAxesStatusPannelForm::fitEmergencyButton() {
    const QSize size = pnlEmg_->size();
    // An empty or unchanged size is skipped, so the strip isn't rebuilt when nothing changed.
    if (size.isEmpty() || size == imgEmgStop0->size())
        return;
    // The strip is cut again at the panel's size, so both faces scale with it.
    btnEmg_ = StatusSkinStrip("BMP_BTN_EMG", size, 5);
    imgEmgStop0->setGeometry(QRect(QPoint(0, 0), size));
    imgEmgStop1->setGeometry(QRect(QPoint(0, 0), size));
    PaintSkinFrame(imgEmgStop0, btnEmg_, 0);
    PaintSkinFrame(imgEmgStop1, btnEmg_, 3);  // the blink goes on from here
}

void TAxesStatusPannelForm::showEmgImage(int state) {
    (state == 1 ? imgEmgStop1 : imgEmgStop0)->raise();
}

void TAxesStatusPannelForm::showBoardEmergency(int state) {
    // EmgState is set here directly, because nothing on the board holds it.
    EmgState = state;
    // The strip is what holds a board's stop: StopEveryBoardAxis put the hold
    // on before its stop, and the stop shown off lets the starts through.
    if (state != 1)
        BoardHold.Release();
    showEmgImage(state);
}

void TAxesStatusPannelForm::ToggleEmergencyStop() {
    // With no axes only the off face shows, and the blink timer is left as it is.
    if (AxisCount.load() < 1) {
        imgEmgStop0->raise();
        return;
    }
    switch (DevicePlatform.load()) {
    case PlatformPci: {
        // Reads the current state, then flips it and writes the same value to both arguments of
        // the set call.
        CPmxLib::mmGnGetEmergency(&EmgState);
        const int next = EmgState != 1 ? 1 : 0;
        EmgState = next;
        CPmxLib::mmGnSetEmergency(next, next);
        showEmgImage(next);
        break;
    }
    case PlatformNwio: {
        // Each node is toggled from its own reading. EmgState ends as the last node's new state,
        // and with zero nodes it is left unchanged.
        const int nodes = statusnodes::Count();
        for (int i = 0; i < nodes; ++i) {
            const int id = statusnodes::TableNodeId(i);
            CNwLib::eGnEmergency_Get(id, &EmgState);
            const int next = EmgState != 1 ? 1 : 0;
            EmgState = next;
            CNwLib::eGnEmergency_Set(id, next);
            showEmgImage(next);
        }
        break;
    }
    case PlatformRtex:
    case PlatformMechatrolink: {
        // The board's emergency exports set and read nothing, so the strip
        // keeps the state; there is no output to release when it goes off.
        const int next = EmgState != 1 ? 1 : 0;
        // The board is stopped only when the stop goes on.
        if (next == 1)
            StopEveryBoardAxis();
        showBoardEmergency(next);
        break;
    }
    default:
        break;
    }
    // Blinks while the stop is on and stops blinking when it goes off.
    if (EmgState != 0)
        tmrEmgStop->start();
    else
        tmrEmgStop->stop();
}

void TAxesStatusPannelForm::StopEveryBoardAxis() {
    // The hold first, so that nothing starts from here on, a page's repeat
    // worker included; then one group emergency stop halts every axis of the
    // board together, and the pages stop and unlock. A start that was already
    // on its way stops the board again once it has landed: it is waited for
    // here, so no start stands on the board when the stop shows on.
    BoardHold.Engage(&StopBoardGroup);
    StopBoardGroup();
    if (MainForm)
        StopFlaggedPageMoves(*MainForm, PageStopColumns::HomeToCircularAndFree);
    BoardHold.SettleStartsUnderWay(StartsUnderWayBound);
}

void TAxesStatusPannelForm::onEmgStopClickEvent() { ToggleEmergencyStop(); }

void TAxesStatusPannelForm::tmrEmgStopTimer() {
    // Alternates frames 3 and 4 every 300 ms, so one full blink takes 600 ms.
    const int tag = tmrEmgStop->property("Tag").toInt();
    PaintSkinFrame(imgEmgStop1, btnEmg_, tag != 0 ? 4 : 3);
    tmrEmgStop->setProperty("Tag", tag != 0 ? 0 : 1);
}

void TAxesStatusPannelForm::ServoON_Click(int slot) {
    // The slot maps to the axis it shows, and the servo is toggled from the snapshot's current
    // value.
    if (slot < 0 || slot > 3)
        return;
    const int a = WindowAxes[static_cast<size_t>(slot)];
    if (a < 0 || a >= MaxAxes)
        return;
    const int value = AxisStatusSnapshot.ServoOn[a].load(std::memory_order_relaxed) != 0 ? 0 : 1;
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xGnSetServoOn(a, value);
        // The boards write the snapshot at once, so the next refresh shows the new servo state.
        // PCI and NWIO leave the snapshot alone.
        AxisStatusSnapshot.ServoOn[a].store(value, std::memory_order_relaxed);
        break;
    case PlatformMechatrolink:
        CCcLib::cGnSetServoOn(a, value);
        AxisStatusSnapshot.ServoOn[a].store(value, std::memory_order_relaxed);
        break;
    case PlatformPci:
    case PlatformNwio:
        CKrxLibBase::cmGnServoOn_Set(a, value);
        break;
    default:
        break;
    }
}

void TAxesStatusPannelForm::PaintServoLed(int slot, int frame) {
    // Slots outside 0 to 3 are ignored.
    if (slot >= 0 && slot < 4)
        PaintSkinFrame(imgServoLed[static_cast<size_t>(slot)], servoLed_, frame);
}

void TAxesStatusPannelForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Each paint draws background_ at the origin with the widget's current width and height.
    OBVDrawImageFromHBITMAP(&background_, &p, 0, 0, width(), height(), 0, 0, 0, 0, -1, -1);
}
