/*
 * Builds and refreshes the motion information monitor: a state field, four position and speed
 * values and eight machine-I/O LEDs for each of four axis slots. The constructor lays the widgets
 * out and ends in InitAxes, which picks the shown axes through MonitorWindowRule; SetAxesWindow
 * later retargets the slots and the reset menu. On each tick, refresh calls RefreshStatus while
 * axes are bound. RefreshStatus reads the shared AxisStatusSnapshot atomics, maps the machine-I/O
 * word to LEDs through the per-platform bit table and paints frames through PaintMioLed.
 * ShownAxes, ShownCount and LastMioStatus are the state these methods share.
 */
#include "MotStatusMotionInfo.h"

#include "AxisPositionReset.h"
#include "AxisStatusSnapshot.h"
#include "MotionStateText.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cstring>

// Queried only for RTEX and MECHATROLINK-III axes; RefreshStatus turns its result into text with
// DeviceStateText, where cases 0 to 4 name a state and any other value reads "Unknown".
int ReadDeviceMotionState(int platform, int axis);

namespace {
// Every LED image is this size; the skin strip is cut into four frames of it and each LED is
// centred in its column.
constexpr QSize LedSize{90, 24};

// One machine-I/O LED row; a row's index in Leds must equal its LedKind enumerator, because
// RefreshStatus and PaintMioLed use the same k for both.
struct LedInfo {
    const char* name;   // image and label stem
    const char* text;   // label text
    const char* row;    // row caption
    int pciBit;
    int nwioBit;
    // A -2 row is painted off each time the status word changes, while a -1 row is skipped and
    // keeps whatever it last showed.
    int deviceBit;  // RTEX and MECHATROLINK-III; -1 not driven, -2 always off
};
constexpr LedInfo Leds[TMotStatus_MotionInfo::LedKinds] = {
    {"DIR", "DIR", "Direction", 5, 5, -1},
    {"ALM", "ALM", "Servo alarm", 1, 1, 13},
    {"EZ", "EZ", "Encoder zero", 9, 6, -2},
    {"INP", "INP", "Servo inposition", 13, 9, 8},
    {"RDY", "RDY", "Servo ready", 0, 0, 14},
    {"ELP", "+EL", "Positive limit", 2, 3, 17},
    {"ELN", "-EL", "Negative  limit", 3, 2, 16},
    {"ORG", "ORG", "Origin", 4, 4, 18},
};
// RowCaptions and RowNames are parallel: row r of Values is captioned RowCaptions[r] and its
// fields are named RowNames[r] followed by the slot.
const char* const RowCaptions[] = {"Command Pos.", "Feedback Pos.", "Command Vel.", "Feedback Vel."};
const char* const RowNames[] = {"PosCmd", "PosFeed", "VelCmd", "VelFeed"};

// The docked monitor is 535 pixels wide; its groups end at 532.
constexpr int Right = 532;

// Draws a full-width group heading at height y; autoFillBackground is needed or the palette's
// Window colour is never painted.
QLabel* title(QWidget* parent, const QString& text, int y) {
    auto* bar = new QLabel(parent);
    bar->setGeometry(8, y, Right - 8, 20);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(44, 62, 90));
    pal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(pal);
    bar->setText(QStringLiteral("  ") + text);
    return bar;
}

// Writing only a changed text spares a redraw on every tick while the value is steady.
void setTextIfChanged(QLineEdit* e, const QString& text) {
    if (e->text() != text)
        e->setText(text);
}
} // namespace

TMotStatus_MotionInfo::TMotStatus_MotionInfo(QWidget* owner)
    : TMonitorFrame(2, "TMotStatus_MotionInfo", "tmrMotionStatusInfo", QStringLiteral("Motion status"), owner),
      lib_(GetSelLib()) {
    resize(549, 592);
    mioLed_ = StatusSkinStrip("BMP_MIO_LED", LedSize, 4);
    QWidget* body = this;
    // The row captions take the room their longest text needs; the four
    // axis columns share the rest.
    int captionWidth = 0;
    // The caption column is as wide as the widest caption of either group plus 4 pixels. Example:
    // a widest text of 96 pixels gives captionWidth 100, left 114, pitch (532 - 114) / 4 = 104 and
    // fields 100 wide, so the last field ends at 526.
    for (const char* c : RowCaptions)
        captionWidth = std::max(captionWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(c)));
    for (const LedInfo& l : Leds)
        captionWidth = std::max(captionWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(l.row)));
    captionWidth += 4;
    const int left = 12 + captionWidth + 2;
    const int pitch = (Right - left) / 4;
    const int fieldWidth = pitch - 4;
    auto column = [&](int j) { return left + j * pitch; };
    // header fills lblAxis[n]: n 0 to 3 head the state group, 4 to 7 the position grid and 8 to 11
    // the LEDs, with n % 4 as the default axis number; SetAxesWindow relies on this j, j + 4, j +
    // 8 layout.
    auto header = [&](int n, int x, int y) {
        auto* l = new QLabel(QStringLiteral("Axis %1").arg(n % 4), body);
        l->setObjectName(QStringLiteral("lblAxis%1").arg(n));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x, y, fieldWidth, 18);
        lblAxis[static_cast<size_t>(n)] = l;
    };

    // The state group has no row captions: its four cells share the whole
    // width, room for the longest state name ("In Initial Velocity").
    title(body, QStringLiteral("Motion status"), 30);
    // With Right at 532, each state cell gets (532 - 12) / 4 = 130 pixels, 126 of them for the
    // field.
    const int statePitch = (Right - 12) / 4;
    for (int j = 0; j < 4; ++j) {
        const int x = 12 + j * statePitch;
        header(j, x, 52);
        // header sized the label to the narrower LED columns, so it is widened here to match the
        // state field below it.
        lblAxis[static_cast<size_t>(j)]->resize(statePitch - 4, 18);
        auto* e = new QLineEdit(QStringLiteral("Stop"), body);
        e->setObjectName(QStringLiteral("MST_String%1").arg(j));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(x, 70, statePitch - 4, 22);
        MST_String[static_cast<size_t>(j)] = e;
    }

    title(body, QStringLiteral("Position / Speed Status"), 100);
    btnResetPos = new QToolButton(body);
    btnResetPos->setObjectName(QStringLiteral("btnResetPos"));
    btnResetPos->setAutoRaise(true);
    btnResetPos->setText(QStringLiteral("0"));
    btnResetPos->setToolTip(QStringLiteral("Reset position"));
    btnResetPos->setGeometry(12, 122, captionWidth, 20);
    // Menu order matters: All Axes is item 0, the separator item 1 and Axis 0 to 3 items 2 to 5,
    // which is why SetAxesWindow edits items[j + 2].
    pmResetPos = new QMenu(this);
    pmResetPos->setObjectName(QStringLiteral("pmResetPos"));
    auto addReset = [this](const QString& caption, int tag) {
        QAction* a = pmResetPos->addAction(caption);
        a->setProperty("Tag", tag);
        // The tag is read from the action when it fires rather than captured, so SetAxesWindow can
        // retarget an item just by rewriting its Tag property.
        connect(a, &QAction::triggered, this, [this, a] { ResetPosClick(a->property("Tag").toInt()); });
    };
    addReset(QStringLiteral("All Axes"), 99);
    pmResetPos->addSeparator();
    for (int j = 0; j < 4; ++j)
        addReset(QStringLiteral("Axis %1").arg(j), j);
    connect(btnResetPos, &QToolButton::clicked, this, [this] { btnResetPosClick(); });
    for (int j = 0; j < 4; ++j)
        header(j + 4, column(j), 122);
    for (int r = 0; r < 4; ++r) {
        auto* cap = new QLabel(QString::fromLatin1(RowCaptions[r]), body);
        cap->setGeometry(12, 142 + r * 24, captionWidth, 22);
        for (int j = 0; j < 4; ++j) {
            auto* e = new QLineEdit(QStringLiteral("0.00"), body);
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(RowNames[r])).arg(j));
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            e->setGeometry(column(j), 142 + r * 24, fieldWidth, 22);
            Values[static_cast<size_t>(r)][static_cast<size_t>(j)] = e;
        }
    }

    title(body, QStringLiteral("Machine I/O status"), 244);
    for (int j = 0; j < 4; ++j)
        header(j + 8, column(j), 266);
    QFont bold = font();
    bold.setBold(true);
    // The LEDs keep their size, centred under their column's header.
    const int ledInset = std::max(0, (fieldWidth - LedSize.width()) / 2);
    for (int k = 0; k < LedKinds; ++k) {
        auto* cap = new QLabel(QString::fromLatin1(Leds[k].row), body);
        cap->setGeometry(12, 286 + k * 28, captionWidth, 24);
        for (int j = 0; j < 4; ++j) {
            auto* img = new QLabel(body);
            img->setObjectName(QStringLiteral("img%1%2").arg(QLatin1String(Leds[k].name)).arg(j));
            img->setGeometry(column(j) + ledInset, 286 + k * 28, LedSize.width(), LedSize.height());
            // The text label is a child of the LED image, so it sits on top of the skin frame and
            // moves with it.
            auto* text = new QLabel(QString::fromLatin1(Leds[k].text), img);
            text->setObjectName(QStringLiteral("lbl%1%2").arg(QLatin1String(Leds[k].name)).arg(j));
            text->setGeometry(0, 0, LedSize.width(), LedSize.height());
            text->setAlignment(Qt::AlignCenter);
            text->setFont(bold);
            SetLabelColour(text, LedLabelWhite);
            LedImages[static_cast<size_t>(k)][static_cast<size_t>(j)] = img;
            LedLabels[static_cast<size_t>(k)][static_cast<size_t>(j)] = text;
        }
    }
    InitAxes();
}

// Callers pass frame 0 with white labels for a served slot and frame 3 with grey labels for an
// unused one.
void TMotStatus_MotionInfo::paintSlotLeds(int slot, int frame, unsigned labelColour) {
    for (int k = 0; k < LedKinds; ++k) {
        SetLabelColour(LedLabels[static_cast<size_t>(k)][static_cast<size_t>(slot)], labelColour);
        PaintMioLed(k, slot, frame);
    }
}

void TMotStatus_MotionInfo::ResetDisplay() {
    for (int j = 0; j < 4; ++j) {
        paintSlotLeds(j, 3, LedLabelGrey);
        for (auto& row : Values)
            row[static_cast<size_t>(j)]->setText(QStringLiteral("0.00"));
        MST_String[static_cast<size_t>(j)]->setText(QStringLiteral("Stop"));
    }
}

void TMotStatus_MotionInfo::InitAxes() {
    // The words painted before the bind belong to the old platform.
    LastMioStatus.fill(0);
    const int axes = AxisCount.load();
    if (axes <= 0) {
        ResetDisplay();
        ShownAxes[0] = ShownAxes[1] = ShownAxes[2] = -1;
        return;
    }
    // MonitorWindowRule fills ShownAxes for this axis count and returns the number of slots it
    // serves; slots it leaves negative are greyed.
    ShownCount = MonitorWindowRule(axes, ShownAxes);
    for (int j = 0; j < 4; ++j) {
        if (ShownAxes[static_cast<size_t>(j)] >= 0)
            paintSlotLeds(j, 0, LedLabelWhite);
        else
            paintSlotLeds(j, 3, LedLabelGrey);
    }
}

// Example: first 4 and last 5 serve slots 0 and 1 as Axis 4 and 5, while slots 2 and 3 are headed
// Axis 6 and 7, disabled and greyed; ShownAxes still receives first + i for all four.
void TMotStatus_MotionInfo::SetAxesWindow(bool, int first, int last) {
    for (int i = 0; i < 4; ++i)
        ShownAxes[static_cast<size_t>(i)] = first + i;
    const QList<QAction*> items = pmResetPos->actions();
    for (int j = 0; j < 4; ++j) {
        const bool served = last - first >= j;
        for (int h : {j, j + 4, j + 8}) {
            lblAxis[static_cast<size_t>(h)]->setText(QStringLiteral("Axis %1").arg(first + j));
            lblAxis[static_cast<size_t>(h)]->setEnabled(served);
        }
        // The menu update is skipped when the menu holds fewer items than the constructor added.
        if (j + 2 < items.size()) {
            items[j + 2]->setText(lblAxis[static_cast<size_t>(j + 4)]->text());
            items[j + 2]->setProperty("Tag", first + j);
        }
        if (!served)
            paintSlotLeds(j, 3, LedLabelGrey);
    }
}

void TMotStatus_MotionInfo::refresh() {
    if (AxisCount.load() > 0)
        RefreshStatus();
}

QString TMotStatus_MotionInfo::DeviceStateText(int state) {
    switch (state) {
    case 0: return QStringLiteral("Stop");
    case 1: return QStringLiteral("Acceleration");
    case 2: return QStringLiteral("Working Velocity");
    case 3: return QStringLiteral("Deceleration");
    case 4: return QStringLiteral("In Initial Velocity");
    default: return QStringLiteral("Unknown");
    }
}

void TMotStatus_MotionInfo::RefreshStatus() {
    const int platform = DevicePlatform.load();
    // RTEX and MECHATROLINK-III axes take their state text from the device and their LED bits from
    // deviceBit; other platforms read the state from the shared snapshot.
    const bool device = platform == PlatformRtex || platform == PlatformMechatrolink;
    // Buffer for mmErrGetString, used only when MotionStateName has no name for the state; it is
    // zeroed, and its last byte is reset after the call, so the text always ends inside it.
    char text[260];
    std::memset(text, 0, sizeof text);
    // ShownCount is clamped to the four slots, and an axis outside 0 to MaxAxes - 1 leaves its
    // slot untouched.
    const int count = ShownCount < 0 ? 0 : (ShownCount > 4 ? 4 : ShownCount);
    for (int i = 0; i < count; ++i) {
        const int a = ShownAxes[static_cast<size_t>(i)];
        if (a < 0 || a >= MaxAxes)
            continue;
        QLineEdit* stateField = MST_String[static_cast<size_t>(i)];
        if (device) {
            setTextIfChanged(stateField, DeviceStateText(ReadDeviceMotionState(platform, a)));
        } else {
            const int s = AxisStatusSnapshot.MotionState[a].load(std::memory_order_relaxed);
            if (const char* name = MotionStateName(s)) {
                setTextIfChanged(stateField, QString::fromLatin1(name));
            } else {
                CPmxLib::mmErrGetString(s, text, static_cast<int>(sizeof text));
                text[sizeof text - 1] = 0;
                setTextIfChanged(stateField, QString::fromLocal8Bit(text));
            }
        }

        const int word = AxisStatusSnapshot.MioStatus[a].load(std::memory_order_relaxed);
        // LEDs are repainted only when the slot's word differs from the one in LastMioStatus.
        if (word != LastMioStatus[static_cast<size_t>(i)]) {
            LastMioStatus[static_cast<size_t>(i)] = word;
            for (int k = 0; k < LedKinds; ++k) {
                // Example on PCI: INP uses bit 13, so a word of 0x2000 paints frame 1 and a word
                // of 0 paints frame 0; a platform with no matching column gets -1 and paints
                // nothing.
                const int bit = platform == PlatformPci ? Leds[k].pciBit
                                : platform == PlatformNwio ? Leds[k].nwioBit
                                : device ? Leds[k].deviceBit
                                         : -1;
                if (bit == -1)
                    continue;
                PaintMioLed(k, i, bit >= 0 && (word >> bit) & 1 ? 1 : 0);
            }
        }

        const double values[4] = {AxisStatusSnapshot.CmdPos[a].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.FeedPos[a].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.CmdSpeed[a].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.FeedSpeed[a].load(std::memory_order_relaxed)};
        for (int r = 0; r < 4; ++r)
            setTextIfChanged(Values[static_cast<size_t>(r)][static_cast<size_t>(i)],
                             QString::asprintf("%.2f", values[r]));
    }
}

void TMotStatus_MotionInfo::PaintMioLed(int kind, int slot, int frame) {
    // Kinds or slots out of range are ignored.
    if (kind < 0 || kind >= LedKinds || slot < 0 || slot > 3)
        return;
    // ALM, +EL and -EL use strip frame 2 instead of 1 when on; off (0) and disabled (3) stay as
    // given.
    if ((kind == Alm || kind == Elp || kind == Eln) && frame != 3)
        frame *= 2;
    PaintSkinFrame(LedImages[static_cast<size_t>(kind)][static_cast<size_t>(slot)], mioLed_, frame);
}

void TMotStatus_MotionInfo::btnResetPosClick() {
    pmResetPos->popup(btnResetPos->mapToGlobal(QPoint(0, btnResetPos->height())));
}

void TMotStatus_MotionInfo::ResetPosClick(int tag) {
    // Tag 99 resets every axis; any other tag resets that axis only if it is in range and is
    // otherwise ignored.
    if (tag == 99)
        ResetAllAxisPositions();
    else if (tag >= 0 && tag < MaxAxes)
        ResetAxisPosition(tag);
}
