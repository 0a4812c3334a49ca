/*
 * Shows the machine I/O lamps and motion digital I/O of four consecutive axes and lets the user
 * pulse an alarm reset or toggle an output. The Leds table gives each lamp its status bit per
 * platform; LedBit picks the column. InitAxes and SetAxesWindow choose the shown axes, paint each
 * slot enabled or greyed and assign digital channels through setSlotChannels. On each timer tick
 * RefreshStatus compares the snapshot and device reads with the Last* caches and repaints only
 * what changed. Click handlers use the channels and axes that those setups stored.
 */
#include "MotStatusMotionIO.h"

#include "AxisStatusSnapshot.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "WorkDataImage.h"

namespace {
// LedSize is one frame of the lamp strip; MdioSize is one frame of the digital-input and
// digital-output strips.
constexpr QSize LedSize{58, 35};
constexpr QSize MdioSize{58, 22};
constexpr unsigned LabelWhite = 0xFEFEFE;
constexpr unsigned LabelGrey = 0xC2C2C2;

// One lamp: the name stems of its widgets, its caption, and its status bit on PCI, NWIO, and on
// RTEX/MECHATROLINK (device column).
struct LedInfo {
    const char* image;  // image name stem
    const char* label;  // label name stem
    const char* text;
    int pci;
    int nwio;
    int device;
};
// Both markers are negative, so LedBit >= 0 fails for them: such lamps are greyed and never
// driven.
constexpr int N = -1;  // not driven
constexpr int D = -2;  // disabled look
// The order must match the lamp enum used elsewhere (Alm, Eln, Elp, Almr); ALMR is last and has no
// status bit on any platform.
constexpr LedInfo Leds[TMotStatus_MotionIO::LedCount] = {
    {"DIR", "DIR", "DIR", 5, 5, N},     {"ALM", "ALM", "ALM", 1, 1, 13},    {"EZ", "EZ", "EZ", 9, 6, N},
    {"INP", "INP", "INP", 13, 9, 8},    {"ELN", "ELN", "-EL", 3, 2, 16},    {"ELP", "ELP", "+EL", 2, 3, 17},
    {"RDY", "RDY", "RDY", 0, 0, 14},    {"ORG", "ORG", "ORG", 4, 4, 18},    {"DRN", "DRN", "-DR", 15, 10, N},
    {"DRP", "DRP", "+DR", 14, 11, N},   {"LTC", "LTC", "LTC", 11, 7, N},    {"SD", "SD", "SD", 12, 8, N},
    {"STA", "STA", "STA", 16, 12, N},   {"STP", "STP", "STP", 17, 13, N},   {"ERC", "ERC", "ERC", 8, D, N},
    {"CLR", "CLR", "CLR", 10, D, N},    {"PCS", "PCS", "PCS", 7, N, N},     {"ALMR", "AMLR", "ALMR", N, N, N},
};

// Builds the bold white caption that fills a lamp image; callers grey it through SetLabelColour.
QLabel* ledText(QWidget* image, const QString& name, const char* text, QSize size) {
    auto* l = new QLabel(QString::fromLatin1(text), image);
    l->setObjectName(name);
    l->setGeometry(0, 0, size.width(), size.height());
    l->setAlignment(Qt::AlignCenter);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    SetLabelColour(l, LabelWhite);
    return l;
}
} // namespace

// Out-of-range lamps and unknown platforms give N, so callers treat them as undriven.
int TMotStatus_MotionIO::LedBit(int platform, int led) {
    if (led < 0 || led >= LedCount)
        return N;
    switch (platform) {
    case PlatformPci: return Leds[led].pci;
    case PlatformNwio: return Leds[led].nwio;
    case PlatformRtex:
    case PlatformMechatrolink: return Leds[led].device;
    default: return N;
    }
}

TMotStatus_MotionIO::TMotStatus_MotionIO(QWidget* owner)
    : TMonitorFrame(1, "TMotStatus_MotionIO", "tmrMotionStatusIO",
                    QStringLiteral("Motion I/0 & Motion Digital I/O status"), owner),
      lib_(GetSelLib()) {
    resize(547, 586);
    ioLed_ = StatusSkinStrip("BMP_IO_LED", LedSize, 4);
    diLed_ = StatusSkinStrip("BMP_DI_LED", MdioSize, 3);
    doLed_ = StatusSkinStrip("BMP_DO_LED", MdioSize, 3);

    // Each background label gets a skin image sized to its rectangle.
    auto background = [this](const char* name, const char* strip, QRect r) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setPixmap(StatusSkinBackground(strip, r.size()));
        return l;
    };
    auto* t0 = background("imgSubTitle0", "BMP_MOR_TLE", {8, 28, 524, 20});
    auto* t1 = background("imgSubTitle1", "BMP_MOR_TLE", {8, 406, 524, 20});
    for (auto [t, text] : {std::pair{t0, "Machine Input/Output Status"},
                           std::pair{t1, "Motion Digital Input/Output Status"}}) {
        auto* cap = new QLabel(QString::fromLatin1(text), t);
        cap->setGeometry(8, 2, 400, 16);
        SetLabelColour(cap, LabelWhite);
    }
    // Slots sit 132 px apart from x 10. Lamps form two columns 62 px apart and rows 37 px apart
    // from y 70: lamp 5 (+EL) in slot 0 lands at (72, 144).
    for (int s = 0; s < 4; ++s) {
        const int x = 10 + s * 132;
        background(QByteArray("imgMioBg" + QByteArray::number(s)).constData(), "BMP_MIO_BG", {x - 2, 50, 128, 352});
        background(QByteArray("imgMdioBg" + QByteArray::number(s)).constData(), "BMP_MDIO_BG",
                   {x - 2, 428, 128, 100});
        auto* axis = new QLabel(QStringLiteral("Axis %1").arg(s), this);
        axis->setObjectName(QStringLiteral("lblAxis%1").arg(s));
        axis->setAlignment(Qt::AlignCenter);
        axis->setGeometry(x, 52, 120, 16);
        SetLabelColour(axis, LabelWhite);
        lblAxis[static_cast<size_t>(s)] = axis;
        for (int led = 0; led < LedCount; ++led) {
            auto* img = new SkinLabel(this, QByteArray("img" + QByteArray(Leds[led].image) + QByteArray::number(s)).constData(), s);
            img->setGeometry(x + (led % 2) * 62, 70 + (led / 2) * 37, LedSize.width(), LedSize.height());
            QLabel* text = nullptr;
            // Only the ALMR lamp gets press and release handlers, which drive the alarm-reset line
            // for the slot's axis.
            if (led == Almr) {
                auto* almr = new SkinLabel(img, QByteArray("lblAMLR" + QByteArray::number(s)).constData(), s);
                almr->setText(QStringLiteral("ALMR"));
                almr->setGeometry(0, 0, LedSize.width(), LedSize.height());
                almr->setAlignment(Qt::AlignCenter);
                QFont bold = almr->font();
                bold.setBold(true);
                almr->setFont(bold);
                SetLabelColour(almr, LabelWhite);
                almr->onPress = [this, s] { lblAMLRMouseDown(s); };
                almr->onRelease = [this, s] { lblAMLRMouseUp(s); };
                text = almr;
            } else {
                text = ledText(img, QStringLiteral("lbl%1%2").arg(QLatin1String(Leds[led].label)).arg(s),
                               Leds[led].text, LedSize);
            }
            LedImages[static_cast<size_t>(led)][static_cast<size_t>(s)] = img;
            LedLabels[static_cast<size_t>(led)][static_cast<size_t>(s)] = text;
        }
        // Digital I/O index k = 3 * slot + m, e.g. slot 2, row 1 is 7. Inputs are in the left
        // column and clickable outputs in the right, 28 px per row from y 434.
        for (int m = 0; m < 3; ++m) {
            const int k = 3 * s + m;
            auto* di = new SkinLabel(this, QByteArray("imgMDI" + QByteArray::number(k)).constData(), k);
            di->setGeometry(x, 434 + m * 28, MdioSize.width(), MdioSize.height());
            MdiImages[static_cast<size_t>(k)] = di;
            MdiLabels[static_cast<size_t>(k)] =
                ledText(di, QStringLiteral("lblMDI%1").arg(k), QByteArray("MDI " + QByteArray::number(k)).constData(), MdioSize);
            auto* dout = new SkinLabel(this, QByteArray("imgMDO" + QByteArray::number(k)).constData(), k);
            dout->setGeometry(x + 62, 434 + m * 28, MdioSize.width(), MdioSize.height());
            MdoImages[static_cast<size_t>(k)] = dout;
            auto* doLabel = new SkinLabel(dout, QByteArray("lblMDO" + QByteArray::number(k)).constData(), k);
            doLabel->setText(QStringLiteral("MDO %1").arg(k));
            doLabel->setGeometry(0, 0, MdioSize.width(), MdioSize.height());
            doLabel->setAlignment(Qt::AlignCenter);
            SetLabelColour(doLabel, LabelWhite);
            doLabel->onClick = [this, k] { MotionDOClickEvent(k); };
            MdoLabels[static_cast<size_t>(k)] = doLabel;
        }
    }
}

// Alarm and limit lamps use doubled frames for states 0-2, so state 1 shows frame 2. State 3
// always shows frame 3, the disabled look.
void TMotStatus_MotionIO::DrawMioLed(int led, int slot, int state) {
    if (led < 0 || led >= LedCount || slot < 0 || slot > 3)
        return;
    const int frame = (led == Alm || led == Eln || led == Elp) && state != 3 ? state * 2 : state;
    PaintSkinFrame(LedImages[static_cast<size_t>(led)][static_cast<size_t>(slot)], ioLed_, frame);
}

// Kind 0 is a digital input and anything else an output. Any non-zero state whitens the caption,
// zero greys it.
void TMotStatus_MotionIO::DrawMdioLed(int kind, int index, int state) {
    if (index < 0 || index >= 12)
        return;
    QLabel* image = (kind == 0 ? MdiImages : MdoImages)[static_cast<size_t>(index)];
    QLabel* label = kind == 0 ? MdiLabels[static_cast<size_t>(index)] : MdoLabels[static_cast<size_t>(index)];
    PaintSkinFrame(image, kind == 0 ? diLed_ : doLed_, state);
    SetLabelColour(label, state != 0 ? LabelWhite : LabelGrey);
}

// Greys every lamp of the slot, ALMR included.
void TMotStatus_MotionIO::paintSlotDisabled(int slot) {
    for (int led = 0; led < LedCount; ++led) {
        SetLabelColour(LedLabels[static_cast<size_t>(led)][static_cast<size_t>(slot)], LabelGrey);
        DrawMioLed(led, slot, 3);
    }
}

// Stops before Almr, so the four ALMR lamps keep their look.
void TMotStatus_MotionIO::DisableAllLeds() {
    for (int s = 0; s < 4; ++s)
        for (int led = 0; led < Almr; ++led) {
            SetLabelColour(LedLabels[static_cast<size_t>(led)][static_cast<size_t>(s)], LabelGrey);
            DrawMioLed(led, s, 3);
        }
}

// A bound slot: the platform's driven LEDs off, the others disabled.
void TMotStatus_MotionIO::paintSlotLedsFor(int slot, int platform) {
    for (int led = 0; led < Almr; ++led) {
        const bool driven = LedBit(platform, led) >= 0;
        SetLabelColour(LedLabels[static_cast<size_t>(led)][static_cast<size_t>(slot)],
                       driven ? LabelWhite : LabelGrey);
        DrawMioLed(led, slot, driven ? 0 : 3);
    }
}

// True for odd axes, for axes outside the work-data records, and for records whose device id field
// equals 0xB260. PCI reads block 0 and other platforms read the block numbered by their platform
// value.
bool TMotStatus_MotionIO::withoutDigitalIo(int platform, int axis) const {
    if (axis % 2 != 0)
        return true;
    if (axis < 0 || axis >= workdata::AxisRecordCount)
        return true;
    const int block = platform == PlatformPci ? 0 : platform;
    return WorkDataBlock(block).i32(workdata::axisRecordOffset(block, axis) + workdata::axisrec::DeviceId) == 0xB260;
}

// PCI gives even axes three channels from axis + axis / 2: axis 2 uses 3-5. NWIO uses 3 * axis:
// axis 1 uses 3-5. With a real axis, other platforms leave the row as it is. Rows without a
// channel show "-", disabled, in state 2, and MdiChannel/MdoChannel are written only for real
// channels.
void TMotStatus_MotionIO::setSlotChannels(int slot, int axis) {
    const int platform = DevicePlatform.load();
    const bool none = axis < 0 || axis >= MaxAxes;
    for (int m = 0; m < 3; ++m) {
        const size_t k = static_cast<size_t>(3 * slot + m);
        int channel = -1;
        if (!none && platform == PlatformPci && !withoutDigitalIo(platform, axis))
            channel = axis + axis / 2 + m;
        else if (!none && platform == PlatformNwio)
            channel = 3 * axis + m;
        else if (!none && platform != PlatformPci)
            continue;  // RTEX and MECHATROLINK-III keep what they show
        if (channel < 0) {
            MdiLabels[k]->setText(QStringLiteral("-"));
            MdoLabels[k]->setText(QStringLiteral("-"));
            MdiLabels[k]->setEnabled(false);
            MdoLabels[k]->setEnabled(false);
            DrawMdioLed(0, int(k), 2);
            DrawMdioLed(1, int(k), 2);
        } else {
            MdiLabels[k]->setText(QStringLiteral("MDI %1").arg(channel));
            MdoLabels[k]->setText(QStringLiteral("MDO %1").arg(channel));
            MdiLabels[k]->setEnabled(true);
            MdoLabels[k]->setEnabled(true);
            DrawMdioLed(0, int(k), 0);
            DrawMdioLed(1, int(k), 0);
            MdiChannel[k] = MdoChannel[k] = channel;
        }
    }
}

void TMotStatus_MotionIO::InitAxes() {
    // What was painted belongs to the platform before the bind.
    LastMioStatus.fill(0);
    LastInputs.fill(0);
    LastOutputs.fill(0);
    NwLastInputs = NwLastOutputs = 0;
    const int platform = DevicePlatform.load();
    const int axes = AxisCount.load();
    // With no axes every lamp is greyed and all slots are emptied, so setSlotChannels below blanks
    // every row.
    if (axes <= 0) {
        DisableAllLeds();
        ShownAxes = {-1, -1, -1, -1};
    } else {
        // MonitorWindowRule fills ShownAxes and returns the count that RefreshStatus scans.
        ShownCount = MonitorWindowRule(axes, ShownAxes);
        for (int s = 0; s < 4; ++s) {
            if (ShownAxes[static_cast<size_t>(s)] >= 0)
                paintSlotLedsFor(s, platform);
            else
                paintSlotDisabled(s);
        }
    }
    // Every slot starts with ALMR released and with its digital rows rebuilt for the new platform.
    for (int s = 0; s < 4; ++s) {
        DrawMioLed(Almr, s, 0);
        setSlotChannels(s, ShownAxes[static_cast<size_t>(s)]);
    }
}

// Slots past last are greyed and their captions disabled: first 4 and last 6 leave only slot 3
// off, since 6 - 4 < 3. Slots still in range are not repainted here.
void TMotStatus_MotionIO::SetAxesWindow(bool, int first, int last) {
    for (int i = 0; i < 4; ++i) {
        ShownAxes[static_cast<size_t>(i)] = first + i;
        QLabel* caption = lblAxis[static_cast<size_t>(i)];
        caption->setText(QStringLiteral("Axis %1").arg(first + i));
        if (last - first < i) {
            caption->setEnabled(false);
            paintSlotDisabled(i);
        } else {
            caption->setEnabled(true);
        }
    }
    for (int s = 0; s < 4; ++s)
        setSlotChannels(s, ShownAxes[static_cast<size_t>(s)]);
}

void TMotStatus_MotionIO::refresh() {
    if (AxisCount.load() >= 1)
        RefreshStatus();
}

void TMotStatus_MotionIO::RefreshStatus() {
    const int platform = DevicePlatform.load();
    // Clamped to 0..4 because there are only four slots.
    const int count = ShownCount < 0 ? 0 : (ShownCount > 4 ? 4 : ShownCount);
    for (int s = 0; s < count; ++s) {
        const int a = ShownAxes[static_cast<size_t>(s)];
        if (a < 0 || a >= MaxAxes)
            continue;
        const int status = AxisStatusSnapshot.MioStatus[a].load(std::memory_order_relaxed);
        // Lamps are redrawn only when the status word changes, each from its platform bit.
        if (status != LastMioStatus[static_cast<size_t>(s)]) {
            LastMioStatus[static_cast<size_t>(s)] = status;
            for (int led = 0; led < Almr; ++led) {
                const int bit = LedBit(platform, led);
                if (bit >= 0)
                    DrawMioLed(led, s, (status >> bit) & 1);
            }
        }
        // NWIO reads all twelve rows at once after this loop; axes without digital I/O are
        // skipped.
        if (platform == PlatformNwio || withoutDigitalIo(platform, a))
            continue;
        int inputs = 0;
        int outputs = 0;
        // Only PCI reads per axis, three bits from the axis's first channel. Other platforms keep
        // 0, so their rows show off after the first change.
        if (platform == PlatformPci) {
            const int c = a + a / 2;
            CPmxLib::mmDiGetMulti(c, 3, &inputs);
            CPmxLib::mmDoGetMulti(c, 3, &outputs);
        }
        if (inputs != LastInputs[static_cast<size_t>(s)] || outputs != LastOutputs[static_cast<size_t>(s)]) {
            LastInputs[static_cast<size_t>(s)] = inputs;
            LastOutputs[static_cast<size_t>(s)] = outputs;
            for (int m = 0; m < 3; ++m) {
                DrawMdioLed(0, 3 * s + m, (inputs >> m) & 1);
                DrawMdioLed(1, 3 * s + m, (outputs >> m) & 1);
            }
        }
    }
    // The word from channel 3 * ShownAxes[0] covers all four slots: bit k drives row k, matching
    // the 3 * axis + m channels of consecutive axes.
    if (platform == PlatformNwio && ShownAxes[0] >= 0) {
        const int first = 3 * ShownAxes[0];
        int inputs = NwLastInputs;  // a failed read leaves the word
        CNwLib::emdiMulti_Get(first, 12, &inputs);
        if (inputs != NwLastInputs) {
            for (int k = 0; k < 12; ++k)
                DrawMdioLed(0, k, (inputs >> k) & 1);
            NwLastInputs = inputs;
        }
        int outputs = NwLastOutputs;
        CNwLib::emdoMulti_Get(first, 12, &outputs);
        if (outputs != NwLastOutputs) {
            for (int k = 0; k < 12; ++k)
                DrawMdioLed(1, k, (outputs >> k) & 1);
            NwLastOutputs = outputs;
        }
    }
}

// Pressing sets the reset line to 1 for the slot's axis and lights ALMR. RTEX and MECHATROLINK use
// their own library calls, and every other platform uses the common one. Release (below) sets it
// back to 0.
void TMotStatus_MotionIO::lblAMLRMouseDown(int slot) {
    if (slot < 0 || slot > 3)
        return;
    const int a = ShownAxes[static_cast<size_t>(slot)];
    if (a < 0)
        return;
    switch (DevicePlatform.load()) {
    case PlatformRtex: CCxLib::xGnSetAlarmRes(a, 1); break;
    case PlatformMechatrolink: CCcLib::cGnSetAlarmRes(a, 1); break;
    default: CKrxLibBase::cmGnAlarmReset(a, 1); break;
    }
    DrawMioLed(Almr, slot, 1);
}

void TMotStatus_MotionIO::lblAMLRMouseUp(int slot) {
    if (slot < 0 || slot > 3)
        return;
    const int a = ShownAxes[static_cast<size_t>(slot)];
    if (a < 0)
        return;
    switch (DevicePlatform.load()) {
    case PlatformRtex: CCxLib::xGnSetAlarmRes(a, 0); break;
    case PlatformMechatrolink: CCcLib::cGnSetAlarmRes(a, 0); break;
    default: CKrxLibBase::cmGnAlarmReset(a, 0); break;
    }
    DrawMioLed(Almr, slot, 0);
}

// Toggles the output: it reads the channel, then writes the opposite. Disabled rows are ignored,
// the channel comes from setSlotChannels, and platforms other than PCI and NWIO do nothing.
void TMotStatus_MotionIO::MotionDOClickEvent(int index) {
    if (index < 0 || index >= 12 || !MdoLabels[static_cast<size_t>(index)]->isEnabled())
        return;
    const int c = MdoChannel[static_cast<size_t>(index)];
    int value = 0;
    switch (DevicePlatform.load()) {
    case PlatformPci:
        CPmxLib::mmDoGetOne(c, &value);
        CPmxLib::mmDoPutOne(c, value == 0 ? 1 : 0);
        break;
    case PlatformNwio:
        CNwLib::emdoMulti_Get(c, 1, &value);
        CNwLib::emdoMulti_Put(c, 1, value == 0 ? 1 : 0);
        break;
    default:
        break;
    }
}
