/*
 * An interrupt-mask editor and live monitor for up to 64 axes in a frameless window. Mask bits per
 * axis are kept in AxisInterruptMask: loaded from the SDK on show and edited through the fifteen
 * mask boxes. "Setting Interrupt Mask" writes each mask to the axes checked in the list and 0 to
 * the others, and builds one column per checked axis. Only then does the monitoring check box
 * become usable. Enabling it registers InterruptCallback, which runs on the SDK's thread and
 * formats rows from the event and error status. The rows are posted to the GUI thread for addRows.
 * The atomic monitoring_ and the copy threadAxes_ are the only form state that thread reads
 * besides CallbackBusy.
 */
#include "InterruptMonitorForm.h"

#include "GuiPost.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include <cstring>

// One mask per axis, indexed by axis number; bit numbers are those in Boxes and Events. The array
// is shared by every function here that edits or writes masks.
int AxisInterruptMask[64] = {};

// Maps event-status bits to the texts OnInterrupt lists. The array's order decides the order of
// lines inside one axis cell.
const TInterruptMonitorForm::Event TInterruptMonitorForm::Events[MaskBoxes] = {
    {1, "Succesive start"},
    {4, "Start of acceleration"},
    {5, "End of acceleration"},
    {6, "Start of deceleration"},
    {7, "End of deceleration"},
    {0, "Normal Stop"},
    {10, "Position error tolerance exceed"},
    {11, "General Comparator"},
    {12, "Compared trigger"},
    {13, "CLR signal resets the counter value"},
    {14, "LTC input making counter value latched"},
    {15, "ORG input signal ON"},
    {16, "SD input signal ON"},
    {17, "+DR input changes"},
    {18, "-DR input changes"},
};

namespace {
// Check box i drives bit Boxes[i].bit, and i is the index chkInt_MaskClick receives. Bits 2, 3, 8,
// 9 and any above 18 have no box, so the boxes never change them.
struct MaskBox {
    int bit;
    const char* caption;
};
constexpr MaskBox Boxes[TInterruptMonitorForm::MaskBoxes] = {
    {0, "Normal Stop"},
    {1, "Succesive start of next operation"},
    {4, "Start of acceleration"},
    {5, "End of acceleration"},
    {6, "Start of deceleration"},
    {7, "End of deceleration"},
    {10, "Position error tolerance exceed"},
    {11, "General Comparator"},
    {12, "CMP output triggered"},
    {13, "CLR signal input resetting counter value"},
    {14, "General Compare"},
    {15, "ORG Input signal ON"},
    {16, "SD input signal ON"},
    {17, "+/- DR input signal state"},
    {18, "STA input signal state turned ON"},
};
} // namespace

TInterruptMonitorForm::TInterruptMonitorForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TInterruptMonitorForm"));
    setWindowTitle(QStringLiteral("Interrupt Monitor"));
    resize(658, 689);
    setMinimumSize(658, 25);

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setGeometry(0, 0, 658, 25);
    pnlTitle->setAutoFillBackground(true);
    QPalette black = pnlTitle->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    pnlTitle->setPalette(black);
    auto* caption = new QLabel(QStringLiteral("Interrupt Monitor"), pnlTitle);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(30, 4, 300, 16);
    // The title panel and caption are filtered so drag_ can move the frameless window. The form
    // itself is filtered later for edge resizing.
    caption->installEventFilter(this);
    pnlTitle->installEventFilter(this);
    auto* mini = new SkinLabel(pnlTitle, "SysMenu_Mini");
    mini->setText(QStringLiteral("_"));
    mini->setGeometry(600, 4, 16, 16);
    // This button pops the view menu just below itself instead of minimizing; menu entry 3 gives
    // the collapsed view.
    mini->onClick = [this, mini] { pmViewSelect->popup(mini->mapToGlobal(QPoint(0, mini->height()))); };
    auto* close = new SkinLabel(pnlTitle, "SysMenu_Close");
    close->setText(QStringLiteral("x"));
    close->setGeometry(636, 4, 16, 16);
    close->onClick = [this] { this->close(); };

    grpInt_SetMask = new QGroupBox(QStringLiteral("Select Interrupt Mask"), this);
    grpInt_SetMask->setObjectName(QStringLiteral("grpInt_SetMask"));
    grpInt_SetMask->setGeometry(6, 28, 646, 330);
    lstvInt_SelectAxes = new QTreeWidget(grpInt_SetMask);
    lstvInt_SelectAxes->setObjectName(QStringLiteral("lstvInt_SelectAxes"));
    // Column 0 holds each axis's check state, which picks the axes that mask setup writes and
    // monitors.
    lstvInt_SelectAxes->setHeaderLabels({QStringLiteral("선택"), QStringLiteral("Axes List")});
    lstvInt_SelectAxes->setRootIsDecorated(false);
    lstvInt_SelectAxes->setGeometry(8, 22, 140, 262);
    lstvInt_SelectAxes->setColumnWidth(0, 44);
    lstvInt_SelectAxes->header()->setStretchLastSection(true);
    // Both columns fit: no sideways scrolling.
    lstvInt_SelectAxes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chkInt_AxesSelectAll = new QCheckBox(QStringLiteral("Select All"), grpInt_SetMask);
    chkInt_AxesSelectAll->setObjectName(QStringLiteral("chkInt_AxesSelectAll"));
    chkInt_AxesSelectAll->setGeometry(8, 290, 120, 22);
    connect(chkInt_AxesSelectAll, &QCheckBox::toggled, this, [this] { chkInt_AxesSelectAllClick(); });
    connect(lstvInt_SelectAxes, &QTreeWidget::currentItemChanged, this, [this] { ShowAxisMask(); });
    auto* masks = new QGroupBox(QStringLiteral("Select Interrupt Mask"), grpInt_SetMask);
    masks->setGeometry(154, 22, 482, 262);
    for (int i = 0; i < MaskBoxes; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(Boxes[i].caption), masks);
        box->setObjectName(QStringLiteral("chkInt_Mask%1").arg(i));
        // The Tag property holds the bit; the click lambda passes the box index instead.
        box->setProperty("Tag", Boxes[i].bit);
        connect(box, &QCheckBox::toggled, this, [this, i] { chkInt_MaskClick(i); });
        chkInt_Mask[static_cast<size_t>(i)] = box;
    }
    // Two columns of seven, each as wide as its longest caption; the longest
    // caption of all ("CLR signal input resetting counter value") takes the
    // last row whole.
    constexpr int Wide = 9;
    // order holds the 14 other box indexes. Entry n goes to column n / 7, row n % 7. Example: n =
    // 8 goes to column 1, row 1, at y = 20 + 29 = 49.
    int order[MaskBoxes - 1];
    for (int i = 0, n = 0; i < MaskBoxes; ++i)
        if (i != Wide) order[n++] = i;
    int columnWidth[2] = {0, 0};
    for (int n = 0; n < MaskBoxes - 1; ++n)
        columnWidth[n / 7] = std::max(columnWidth[n / 7], chkInt_Mask[static_cast<size_t>(order[n])]->sizeHint().width());
    for (int n = 0; n < MaskBoxes - 1; ++n) {
        const int column = n / 7;
        // Column 1 starts 12 pixels past the widest box of column 0.
        chkInt_Mask[static_cast<size_t>(order[n])]->setGeometry(column == 0 ? 8 : 8 + columnWidth[0] + 12,
                                                               20 + (n % 7) * 29, columnWidth[column], 24);
    }
    // The wide box takes row 7 (y = 223) across the group, less 8 pixels at each side.
    chkInt_Mask[Wide]->setGeometry(8, 20 + 7 * 29, masks->width() - 16, 24);
    const struct {
        int tag;
        const char* image;
        const char* label;
        const char* text;
        int x;
        int w;
    } buttons[] = {{0, "imgInterruptBtn0", "Label2", "Clear", 232, 70},
                   {1, "imgInterruptBtn1", "lblListMotBtn0", "Select All", 154, 70},
                   {2, "imgInterruptBtn2", "Label3", "Setting Interrupt Mask", 456, 180}};
    for (const auto& b : buttons) {
        auto* img = new SkinLabel(grpInt_SetMask, b.image, b.tag);
        img->setGeometry(b.x, 290, b.w, 30);
        // A three-frame strip, wider for tag 2. Frame 0 shows when idle, 1 under the pointer and
        // after release, and 2 while pressed.
        const QPixmap strip = StatusSkinStrip(b.tag == 2 ? "BMP_BTN_18030" : "BMP_BTN_7030", QSize(b.w, 30), 3);
        auto* text = new SkinLabel(img, b.label, b.tag);
        text->setText(QString::fromLatin1(b.text));
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(0, 0, b.w, 30);
        QPalette white = text->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        text->setPalette(white);
        const int tag = b.tag;
        text->onEnter = [img, strip] { PaintSkinFrame(img, strip, 1); };
        text->onLeave = [img, strip] { PaintSkinFrame(img, strip, 0); };
        text->onPress = [img, strip] { PaintSkinFrame(img, strip, 2); };
        text->onRelease = [img, strip] { PaintSkinFrame(img, strip, 1); };
        // Tag 0 unchecks every mask box and tag 1 checks them all; each change passes through
        // chkInt_MaskClick. Tag 2 writes the masks.
        text->onClick = [this, tag] { onInterruptBtnClickEvent(tag); };
        imgInterruptBtn[static_cast<size_t>(tag)] = img;
        PaintSkinFrame(img, strip, 0);
    }

    grpInt_Statues = new QGroupBox(QStringLiteral("Interrupt Status Monitor"), this);
    grpInt_Statues->setObjectName(QStringLiteral("grpInt_Statues"));
    grpInt_Statues->setGeometry(6, 362, 646, 320);
    chkInt_MonitoringEnable = new QCheckBox(QStringLiteral("Enable Interrupt Monitor"), grpInt_Statues);
    chkInt_MonitoringEnable->setObjectName(QStringLiteral("chkInt_MonitoringEnable"));
    chkInt_MonitoringEnable->setGeometry(8, 20, 200, 22);
    // Stays disabled until masks are written, so monitoring cannot start without columns.
    chkInt_MonitoringEnable->setEnabled(false);
    connect(chkInt_MonitoringEnable, &QCheckBox::toggled, this, [this] { chkInt_MonitoringEnableClick(); });
    sbtnInt_DeleteALL = new QToolButton(grpInt_Statues);
    sbtnInt_DeleteALL->setObjectName(QStringLiteral("sbtnInt_DeleteALL"));
    sbtnInt_DeleteALL->setText(QStringLiteral("Clear"));
    sbtnInt_DeleteALL->setGeometry(560, 18, 36, 24);
    connect(sbtnInt_DeleteALL, &QToolButton::clicked, this, [this] { sbtnInt_DeleteALLClick(); });
    sbtnInt_Fixed = new QToolButton(grpInt_Statues);
    sbtnInt_Fixed->setObjectName(QStringLiteral("sbtnInt_Fixed"));
    // Clicks toggle the text between "4" and "1" together with ScrollFixed.
    sbtnInt_Fixed->setText(QStringLiteral("4"));
    sbtnInt_Fixed->setGeometry(600, 18, 36, 24);
    connect(sbtnInt_Fixed, &QToolButton::clicked, this, [this] { sbtnInt_FixedClick(); });
    lstvInt_InterruptMonitoring = new QTreeWidget(grpInt_Statues);
    lstvInt_InterruptMonitoring->setObjectName(QStringLiteral("lstvInt_InterruptMonitoring"));
    // Mask setup adds one column per monitored axis after this time column.
    lstvInt_InterruptMonitoring->setHeaderLabels({QStringLiteral("시간")});
    lstvInt_InterruptMonitoring->setColumnWidth(0, 80);
    lstvInt_InterruptMonitoring->header()->setStretchLastSection(false);
    lstvInt_InterruptMonitoring->setRootIsDecorated(false);
    lstvInt_InterruptMonitoring->setGeometry(8, 46, 630, 266);

    pmViewSelect = new QMenu(this);
    pmViewSelect->setObjectName(QStringLiteral("pmViewSelect"));
    // The index t is the tag passed to mnView_InterruptMonitorClick and stored for its exclusive
    // check mark.
    const char* const views[4] = {"Interrupt Monitor All", "Choose an Interrupt Mask", "Interrupt Monitoring", "Minimize"};
    for (int t = 0; t < 4; ++t) {
        QAction* a = pmViewSelect->addAction(QString::fromLatin1(views[t]));
        a->setCheckable(true);
        a->setProperty("Tag", t);
        connect(a, &QAction::triggered, this, [this, t] { mnView_InterruptMonitorClick(t); });
    }
    installEventFilter(this);
}

// The flag is cleared before the handler is removed, so a callback already running returns without
// posting rows.
TInterruptMonitorForm::~TInterruptMonitorForm() {
    if (monitoring_.load()) {
        monitoring_.store(false);
        CPmxLib::mmIntHandlerSetup(2, nullptr, 0x8001, this);
        CPmxLib::mmIntHandlerEnable(0);
    }
}

void TInterruptMonitorForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TInterruptMonitorForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TInterruptMonitorForm::FormShow() {
    lstvInt_SelectAxes->clear();
    // Clamped to 64 to match the size of AxisInterruptMask.
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    for (int a = 0; a < axes; ++a) {
        auto* item = new QTreeWidgetItem(lstvInt_SelectAxes, {QString(), QStringLiteral(" Axis %1").arg(a)});
        item->setCheckState(0, Qt::Unchecked);
        int mask = -1;
        // Preset to -1, which stays as the mask if the call does not write one.
        CPmxLib::mmIntGetMask(a, &mask);
        AxisInterruptMask[a] = mask;
    }
    // The explicit ShowAxisMask covers the case where setting the current item emits no change
    // signal.
    if (axes > 0) {
        lstvInt_SelectAxes->setCurrentItem(lstvInt_SelectAxes->topLevelItem(0));
        ShowAxisMask();
    }
    // Unless monitoring continues, the box is disabled again, so a reopened form needs masks set
    // before monitoring.
    if (!monitoring_.load())
        chkInt_MonitoringEnable->setEnabled(false);
}

void TInterruptMonitorForm::FormClose() {
    if (chkInt_MonitoringEnable->isChecked())
        chkInt_MonitoringEnable->setChecked(false);  // its handler ends the delivery
    // MonitoredAxes is rebuilt by the next mask setup.
    MonitoredAxes.clear();
}

void TInterruptMonitorForm::ShowAxisMask() {
    QTreeWidgetItem* item = lstvInt_SelectAxes->currentItem();
    if (!item)
        return;
    const int axis = lstvInt_SelectAxes->indexOfTopLevelItem(item);
    if (axis < 0 || axis >= 64)
        return;
    // Each change of a box runs its click handler, as on the board's form.
    for (int i = 0; i < MaskBoxes; ++i)
        chkInt_Mask[static_cast<size_t>(i)]->setChecked((AxisInterruptMask[axis] >> Boxes[i].bit) & 1);
}

void TInterruptMonitorForm::chkInt_MaskClick(int box) {
    if (box < 0 || box >= MaskBoxes)
        return;
    // Example: box 6 is bit 10, so bit = 0x400.
    const int bit = 1 << Boxes[box].bit;
    const bool on = chkInt_Mask[static_cast<size_t>(box)]->isChecked();
    auto apply = [&](int axis) {
        if (on)
            AxisInterruptMask[axis] |= bit;
        else
            AxisInterruptMask[axis] &= ~bit;
    };
    // With Select All checked, the bit changes on every axis up to the clamped count; otherwise it
    // changes only on the current axis.
    if (chkInt_AxesSelectAll->isChecked()) {
        const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
        for (int a = 0; a < axes; ++a)
            apply(a);
    } else if (QTreeWidgetItem* item = lstvInt_SelectAxes->currentItem()) {
        const int axis = lstvInt_SelectAxes->indexOfTopLevelItem(item);
        if (axis >= 0 && axis < 64)
            apply(axis);
    }
}

// Only marks the list's check column; masks change solely through the mask boxes.
void TInterruptMonitorForm::chkInt_AxesSelectAllClick() {
    const Qt::CheckState state = chkInt_AxesSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lstvInt_SelectAxes->topLevelItemCount(); ++i)
        lstvInt_SelectAxes->topLevelItem(i)->setCheckState(0, state);
}

void TInterruptMonitorForm::onInterruptBtnClickEvent(int tag) {
    if (tag == 0 || tag == 1)
        for (QCheckBox* box : chkInt_Mask)
            box->setChecked(tag == 1);
    else if (tag == 2)
        btnInt_InterruptMaskSetupClick();
}

// Columns follow axis order, the same order as MonitoredAxes, so column c + 1 shows
// MonitoredAxes[c]. ScrollFixed returns to 0, which follows the newest row.
void TInterruptMonitorForm::btnInt_InterruptMaskSetupClick() {
    if (!chkInt_MonitoringEnable->isEnabled())
        chkInt_MonitoringEnable->setEnabled(true);
    lstvInt_InterruptMonitoring->clear();
    lstvInt_InterruptMonitoring->setColumnCount(1);
    QStringList headers{QStringLiteral("시간")};
    MonitoredAxes.clear();
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    for (int a = 0; a < axes; ++a) {
        QTreeWidgetItem* item = lstvInt_SelectAxes->topLevelItem(a);
        if (item && item->checkState(0) == Qt::Checked) {
            CPmxLib::mmIntSetMask(a, AxisInterruptMask[a]);
            headers << QStringLiteral("Axis %1").arg(a);
            MonitoredAxes.push_back(a);
        } else {
            CPmxLib::mmIntSetMask(a, 0);
        }
    }
    lstvInt_InterruptMonitoring->setHeaderLabels(headers);
    lstvInt_InterruptMonitoring->setColumnWidth(0, 80);
    for (int c = 1; c < headers.size(); ++c) {
        lstvInt_InterruptMonitoring->setColumnWidth(c, 150);
        lstvInt_InterruptMonitoring->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    ScrollFixed = 0;
}

void TInterruptMonitorForm::chkInt_MonitoringEnableClick() {
    if (chkInt_MonitoringEnable->isChecked()) {
        // CallbackBusy is cleared and the mask group disabled, so the axes and masks cannot change
        // while interrupts arrive.
        CallbackBusy.store(0);
        grpInt_SetMask->setEnabled(false);
        chkInt_MonitoringEnable->setEnabled(true);
        threadAxes_ = MonitoredAxes;  // the SDK's thread reads this copy only
        // The flag is set before the handler is registered, so the first callback is not dropped.
        monitoring_.store(true);
        CPmxLib::mmIntHandlerSetup(2, &TInterruptMonitorForm::InterruptCallback, 0x8001, this);
        CPmxLib::mmIntHandlerEnable(1);
    } else {
        // Rows still on their way are dropped; both calls return once no handler runs.
        monitoring_.store(false);
        CPmxLib::mmIntHandlerSetup(2, nullptr, 0x8001, this);
        CPmxLib::mmIntHandlerEnable(0);
        grpInt_SetMask->setEnabled(true);
    }
}

void TInterruptMonitorForm::sbtnInt_DeleteALLClick() { lstvInt_InterruptMonitoring->clear(); }

void TInterruptMonitorForm::sbtnInt_FixedClick() {
    // 0 scrolls to the newest row at the bottom after each batch; 1 keeps the view at the top.
    ScrollFixed = ScrollFixed ? 0 : 1;
    sbtnInt_Fixed->setText(ScrollFixed ? QStringLiteral("1") : QStringLiteral("4"));
}

// The chosen entry alone is checked. Only view 2 is resizable by dragging and uses the remembered
// size; the other views reset the width to 658.
void TInterruptMonitorForm::mnView_InterruptMonitorClick(int tag) {
    const QList<QAction*> items = pmViewSelect->actions();
    for (QAction* a : items)
        a->setChecked(a->property("Tag").toInt() == tag);
    SizableView = false;
    resize(658, height());
    switch (tag) {
    case 0:
        grpInt_SetMask->show();
        grpInt_Statues->show();
        grpInt_Statues->setGeometry(6, 362, 646, 320);
        resize(658, 689);
        break;
    case 1:
        grpInt_SetMask->show();
        grpInt_Statues->hide();
        resize(658, 360);
        break;
    case 2:
        SizableView = true;
        grpInt_SetMask->hide();
        grpInt_Statues->show();
        resize(RememberedSize);
        // The status group fills the window below the 25-pixel title with a 6-pixel margin.
        grpInt_Statues->setGeometry(6, 28, width() - 12, height() - 34);
        break;
    case 3:
        grpInt_SetMask->hide();
        grpInt_Statues->hide();
        resize(658, 25);
        break;
    default: break;
    }
}

// The static entry point the SDK calls with the pointer registered as this; a null pointer is
// ignored.
void TInterruptMonitorForm::InterruptCallback(void* form) {
    if (form)
        static_cast<TInterruptMonitorForm*>(form)->OnInterrupt();
}

void TInterruptMonitorForm::OnInterrupt() {
    // Busy resets CallbackBusy to 0 on every return path, including the early ones below.
    CallbackBusy.store(1);
    struct Busy {
        std::atomic<int>& mark;
        ~Busy() { mark.store(0); }
    } busy{CallbackBusy};
    if (!monitoring_.load())
        return;
    unsigned int low = 0, high = 0;
    CPmxLib::mmIntReadFlag(&low, &high);
    // No flag in either word means there is nothing to show.
    if (low == 0 && high == 0)
        return;
    const QTime now = QTime::currentTime();
    const QString stamp = QString::asprintf("%02d:%02d:%02d.%03d", now.hour(), now.minute(), now.second(), now.msec());
    std::vector<QStringList> lines(threadAxes_.size());
    std::size_t deepest = 1;
    for (std::size_t i = 0; i < threadAxes_.size(); ++i) {
        const int axis = threadAxes_[i];
        // Axes 0..31 read the low word and 32..63 the high word. Example: axis 35 is bit 3 of
        // high.
        const bool flagged = axis < 32 ? (low >> axis) & 1u : (axis < 64 && ((high >> (axis - 32)) & 1u));
        if (!flagged)
            continue;
        int error = -1;
        CPmxLib::mmIntReadErrorStatus(axis, &error);
        if (error < 0) {
            char text[128];
            // The buffer is zeroed and its last byte forced to 0, so the text ends even if the
            // call fills all 128 bytes.
            std::memset(text, 0, sizeof text);
            CPmxLib::mmErrGetString(error, text, 128);
            text[sizeof text - 1] = 0;
            lines[i] << QString::fromLocal8Bit(text);
        }
        int status = -1;
        const int rc = CPmxLib::mmIntReadEventStatus(axis, &status);
        if (rc != 0 || status <= 0)
            return;  // a failed or empty read: this interrupt shows nothing
        for (const Event& ev : Events)
            if ((status >> ev.bit) & 1)
                lines[i] << QString::fromLatin1(ev.text);
        // Each axis cell is capped at MaxLines lines.
        if (lines[i].size() > MaxLines)
            lines[i] = lines[i].mid(0, MaxLines);
        deepest = std::max<std::size_t>(deepest, static_cast<std::size_t>(lines[i].size()));
    }
    std::vector<QStringList> rows;
    // Row 0 carries the time stamp. An unflagged axis shows "-" in every row. A flagged axis lists
    // its lines downward: padding is empty in row 0 and "-" below. Example: axis A has 3 lines and
    // B is unflagged, giving [stamp, A1, -], ["", A2, -], ["", A3, -].
    for (std::size_t r = 0; r < deepest; ++r) {
        QStringList row{r == 0 ? stamp : QString()};
        for (std::size_t i = 0; i < threadAxes_.size(); ++i) {
            const int axis = threadAxes_[i];
            const bool flagged = axis < 32 ? (low >> axis) & 1u : (axis < 64 && ((high >> (axis - 32)) & 1u));
            if (!flagged)
                row << QStringLiteral("-");
            else if (r < static_cast<std::size_t>(lines[i].size()))
                row << lines[i][static_cast<int>(r)];
            else
                row << (r == 0 ? QString() : QStringLiteral("-"));
        }
        rows.push_back(row);
    }
    // One queued hand-over; dropped with the form or once monitoring is off.
    PostToGui(this, [this, rows] { addRows(rows); });
}

// Runs on the GUI thread. A batch that arrives after monitoring stops is dropped.
void TInterruptMonitorForm::addRows(const std::vector<QStringList>& rows) {
    if (!monitoring_.load())
        return;
    for (const QStringList& r : rows)
        new QTreeWidgetItem(lstvInt_InterruptMonitoring, r);
    // The oldest rows go first once the list holds more than MaxRows.
    while (lstvInt_InterruptMonitoring->topLevelItemCount() > MaxRows)
        delete lstvInt_InterruptMonitoring->takeTopLevelItem(0);
    if (ScrollFixed == 0)
        lstvInt_InterruptMonitoring->scrollToBottom();
    else
        lstvInt_InterruptMonitoring->scrollToTop();
}

bool TInterruptMonitorForm::eventFilter(QObject* watched, QEvent* e) {
    // Dragging applies to the filtered title widgets only; events on the form itself go to edge
    // resizing.
    if (watched != this && drag_.handle(this, e))
        return true;
    if (watched == this && SizableView) {
        // The sizable view resizes from its right and bottom 10 pixels.
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            // Bit 1 marks the right edge and bit 2 the bottom. Example: width 658 and a press at x
            // = 652 gives 6 < 10, so the right edge is picked.
            const int edges = (width() - p.x() < 10 ? 1 : 0) | (height() - p.y() < 10 ? 2 : 0);
            if (edges) {
                resizeEdges_ = edges;
                resizeStart_ = m->globalPosition().toPoint();
                resizeSize_ = size();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && resizeEdges_) {
            const QPoint d = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - resizeStart_;
            // The new size is the size at press plus the total pointer movement, so it tracks the
            // pointer without accumulating error.
            resize(resizeSize_.width() + (resizeEdges_ & 1 ? d.x() : 0),
                   resizeSize_.height() + (resizeEdges_ & 2 ? d.y() : 0));
            // Kept for the next switch to view 2.
            RememberedSize = size();
            grpInt_Statues->setGeometry(6, 28, width() - 12, height() - 34);
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && resizeEdges_) {
            resizeEdges_ = 0;
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
