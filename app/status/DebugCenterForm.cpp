/*
 * Builds a frameless debug window with two groups. One sets up the PCI library's debug log: a
 * level from the combo box, a file path, and Start and Stop buttons. The other polls the
 * main-space status word and 64 registers of the selected axes every 500 ms into a grid, and can
 * save that grid as tab-separated text and open it. FormShow runs on non-spontaneous shows and
 * rebuilds the axis selector and the grid's headers; FormClose runs on close, stops logging and
 * monitoring, and frees the selector. SetButtonStates paints the skinned buttons for each running
 * or stopped state, and the view menu picks which groups show and resizes the window to match.
 */
#include "DebugCenterForm.h"

#include "AxesSelForm.h"
#include "DataPaths.h"
#include "FileHelpers.h"
#include "MsgBox.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Register names indexed by register number; the "-" entries also appear as row names in the grid.
const char* const RegisterNames[64] = {
    "PRMV",  "PRFL",  "PRFH",  "PRUR",  "PRDR",  "PRMG",  "PRDP",  "PRMD",  "PRIP",  "PRUS",  "PRDS",
    "PRCP5", "PRCI",  "-",     "-",     "-",     "RMV",   "RFL",   "RFH",   "RUR",   "RDR",   "RMG",
    "RDP",   "RMD",   "RIP",   "RUS",   "RDS",   "RFA",   "RENV1", "RENV2", "RENV3", "RENV4", "RENV5",
    "RENV6", "RENV7", "RCUN1", "RCUN2", "RCUN3", "RCUN4", "RCMP1", "RCMP2", "RCMP3", "RCMP4", "RCMP5",
    "RIRQ",  "RLTC1", "RLTC2", "RLTC3", "RLTC4", "RSTS",  "REST",  "RIST",  "RPLS",  "RSPD",  "PSDC",
    "-",     "-",     "-",     "-",     "-",     "RCI",   "RCIC",  "-",     "RIPS"};

// Grid row r (from 2) shows register RegisterDisplayOrder[r-2]. Every index 0 to 63 appears once:
// row 2 is 16 ("RMV") and row 3 is 0 ("PRMV").
const int RegisterDisplayOrder[64] = {16, 0,  17, 1,  18, 2,  19, 3,  20, 4,  21, 5,  22, 6,  23, 7,
                                      24, 8,  25, 9,  26, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                      37, 38, 39, 40, 41, 42, 43, 11, 44, 45, 46, 47, 48, 49, 50, 51,
                                      52, 53, 54, 60, 12, 61, 63, 13, 14, 15, 55, 56, 57, 58, 59, 62};

// A replaceable static hook. The register save calls it only when it is set, and it returns
// whether the open succeeded.
std::function<bool(const QString&)> TDebugCenterForm::OpenDump = [](const QString& path) {
    // No shell and no command text: the desktop opens the file by its URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

namespace {
// Both default files live in this folder under the data folder.
QString debugFolder() { return QString::fromStdString(datapaths::dataFolder()) + QStringLiteral("/Debug Center"); }
} // namespace

QString TDebugCenterForm::RegisterDumpPath() { return debugFolder() + QStringLiteral("/Register.txt"); }
QString TDebugCenterForm::DefaultLogPath() { return debugFolder() + QStringLiteral("/DebugLog.txt"); }

TDebugCenterForm::TDebugCenterForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TDebugCenterForm"));
    setWindowTitle(QStringLiteral("Debug Center"));
    resize(658, 689);
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setGeometry(0, 0, 658, 25);
    title->setAutoFillBackground(true);
    QPalette black = title->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(black);
    auto* caption = new QLabel(QStringLiteral("Debug Center"), title);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(30, 4, 300, 16);
    // The caption's events reach eventFilter, which passes them to drag_ first.
    caption->installEventFilter(this);
    auto* mini = new SkinLabel(title, "SysMenu_Mini");
    mini->setText(QStringLiteral("_"));
    mini->setGeometry(600, 4, 16, 16);
    // The minimize button doesn't minimize; it opens the view menu below itself.
    mini->onClick = [this, mini] { pmViewSelect->popup(mini->mapToGlobal(QPoint(0, mini->height()))); };
    auto* close = new SkinLabel(title, "SysMenu_Close");
    close->setText(QStringLiteral("x"));
    close->setGeometry(636, 4, 16, 16);
    close->onClick = [this] { this->close(); };

    grpDbg_DebugInfo = new QGroupBox(QStringLiteral("Debug Information"), this);
    grpDbg_DebugInfo->setObjectName(QStringLiteral("grpDbg_DebugInfo"));
    grpDbg_DebugInfo->setGeometry(11, 28, 636, 140);
    auto label = [](QWidget* parent, const QString& text, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, 110, 20);
    };
    label(grpDbg_DebugInfo, QStringLiteral("Log Debug Info."), 10, 22);
    label(grpDbg_DebugInfo, QStringLiteral("Debug Level"), 10, 50);
    label(grpDbg_DebugInfo, QStringLiteral("Log File Path"), 10, 78);
    cmbDbg_DebugLevel = new QComboBox(grpDbg_DebugInfo);
    cmbDbg_DebugLevel->setObjectName(QStringLiteral("cmbDbg_DebugLevel"));
    cmbDbg_DebugLevel->setGeometry(120, 48, 300, 24);
    edtDbg_DebugLogPath = new QLineEdit(QStringLiteral("Debug Log Disable"), grpDbg_DebugInfo);
    edtDbg_DebugLogPath->setObjectName(QStringLiteral("edtDbg_DebugLogPath"));
    edtDbg_DebugLogPath->setReadOnly(true);
    edtDbg_DebugLogPath->setGeometry(120, 76, 420, 24);
    Button1 = new QPushButton(QStringLiteral("Browse"), grpDbg_DebugInfo);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(548, 76, 80, 24);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    grpDbg_RegisterInfo = new QGroupBox(QStringLiteral("Device Register Information"), this);
    grpDbg_RegisterInfo->setObjectName(QStringLiteral("grpDbg_RegisterInfo"));
    grpDbg_RegisterInfo->setGeometry(11, 177, 636, 502);
    grpDbg_SelAxes = new QGroupBox(QStringLiteral("Select Monitoring Axis"), grpDbg_RegisterInfo);
    grpDbg_SelAxes->setObjectName(QStringLiteral("grpDbg_SelAxes"));
    // Room for two whole rows of axis buttons under the group's title; the
    // selector scrolls the rows beyond them.
    auto* selLayout = new QVBoxLayout(grpDbg_SelAxes);
    const QMargins side = selLayout->contentsMargins();
    selLayout->setContentsMargins(side.left(), 2, side.right(), 2);
    grpDbg_SelAxes->setGeometry(8, 20, 480, 96);
    // Height is the group's top inset, 2 px, two rows of RowPitch, 4 px of padding and the bottom
    // frame, but at least 96.
    const int selHeight = std::max(96, grpDbg_SelAxes->contentsRect().top() + 2 + 2 * TAxesSelForm::RowPitch + 2 + 2 +
                                           (grpDbg_SelAxes->height() - grpDbg_SelAxes->contentsRect().bottom() - 1));
    grpDbg_SelAxes->resize(480, selHeight);
    // The grid's title and the Save button share a row under the group.
    const int titleRow = 20 + selHeight + 4;
    chkDbg_AxesSelectAll = new QCheckBox(QStringLiteral("Select All"), grpDbg_RegisterInfo);
    chkDbg_AxesSelectAll->setObjectName(QStringLiteral("chkDbg_AxesSelectAll"));
    chkDbg_AxesSelectAll->setGeometry(496, 24, 120, 22);
    connect(chkDbg_AxesSelectAll, &QCheckBox::toggled, this, [this] { chkDbg_AxesSelectAllClick(); });
    auto* label2 = new QLabel(QStringLiteral("Monitoring Device Register Status"), grpDbg_RegisterInfo);
    label2->setGeometry(8, titleRow + 6, 300, 18);
    // One row fewer than GridRows, because setCell puts row 0 in the horizontal header.
    sgDbg_RegMonitoring = new QTableWidget(GridRows - 1, 1, grpDbg_RegisterInfo);
    sgDbg_RegMonitoring->setObjectName(QStringLiteral("sgDbg_RegMonitoring"));
    // The grid runs down to y = 494 in the group.
    sgDbg_RegMonitoring->setGeometry(8, titleRow + 32, 620, 494 - (titleRow + 32));
    sgDbg_RegMonitoring->verticalHeader()->hide();
    sgDbg_RegMonitoring->verticalHeader()->setDefaultSectionSize(20);
    sgDbg_RegMonitoring->horizontalHeader()->setFixedHeight(24);
    sgDbg_RegMonitoring->horizontalHeader()->setStretchLastSection(false);
    sgDbg_RegMonitoring->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDbg_RegMonitoring->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #ece9d8);"
        " font-weight: bold; }"));

    // Tags 0 and 1 are log start and stop, 2 and 3 are monitoring start and stop, and 4 is save;
    // the click handler below dispatches on them.
    const struct {
        int tag;
        QWidget* parent;
        const char* text;
        int x;
        int y;
        int w;
    } buttons[] = {{0, grpDbg_DebugInfo, "Start LOG", 120, 104, 97},
                   {1, grpDbg_DebugInfo, "Stop", 225, 104, 97},
                   {2, grpDbg_RegisterInfo, "Start Monitoring", 496, 52, 113},
                   {3, grpDbg_RegisterInfo, "Stop", 496, 84, 113},
                   {4, grpDbg_RegisterInfo, "Save to File", 370, titleRow, 113}};
    for (const auto& b : buttons) {
        auto* img = new SkinLabel(b.parent, QByteArray("imgDbgBtn" + QByteArray::number(b.tag)).constData(), b.tag);
        img->setGeometry(b.x, b.y, b.w, 30);
        // The caption is a child of its image, so PaintButtonState finds it with findChild to
        // recolour it.
        auto* text = new SkinLabel(img, QByteArray("lblDbgBtn" + QByteArray::number(b.tag)).constData(), b.tag);
        text->setText(QString::fromLatin1(b.text));
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(0, 0, b.w, 30);
        const int tag = b.tag;
        text->onClick = [this, tag] {
            if (tag <= 1)
                btnDbg_DebugLogClick(tag);
            else if (tag <= 3)
                btnDbg_RegMonitoringStartClick(tag);
            else
                btnDbg_RegFileSaveClick();
        };
        imgDbgBtn[static_cast<size_t>(tag)] = img;
    }
    tmrDbg_RegMonitoring = new QTimer(this);
    tmrDbg_RegMonitoring->setObjectName(QStringLiteral("tmrDbg_RegMonitoring"));
    tmrDbg_RegMonitoring->setInterval(500);
    connect(tmrDbg_RegMonitoring, &QTimer::timeout, this, [this] { tmrDbg_RegMonitoringTimer(); });

    pmViewSelect = new QMenu(this);
    pmViewSelect->setObjectName(QStringLiteral("pmViewSelect"));
    const char* const views[4] = {"Monitoring All Informaion", "Set Debug Information", "Register Monitoring",
                                  "Minimize"};
    // Each action carries its tag, so mnView_DebugCenterClick can check just the chosen view.
    for (int t = 0; t < 4; ++t) {
        QAction* a = pmViewSelect->addAction(QString::fromLatin1(views[t]));
        a->setCheckable(true);
        a->setProperty("Tag", t);
        connect(a, &QAction::triggered, this, [this, t] { mnView_DebugCenterClick(t); });
    }
    // State 4 is idle: both Start buttons and Save are on, and both Stop buttons are off.
    SetButtonStates(4);
}

TDebugCenterForm::~TDebugCenterForm() {
    tmrDbg_RegMonitoring->stop();
    delete AxesSel;
}

void TDebugCenterForm::PaintButtonState(int button, bool on) {
    if (button < 0 || button > 4)
        return;
    // Buttons 0 and 1 use the 97 px strip and buttons 2 to 4 the 113 px strip, each with four
    // frames.
    const QSize size(button >= 2 ? 113 : 97, 30);
    const QPixmap strip = StatusSkinStrip(button >= 2 ? "BMP_BTN_11330" : "BMP_BTN_9730", size, 4);
    SkinLabel* img = imgDbgBtn[static_cast<size_t>(button)];
    const bool over = img->underMouse();
    // An enabled button shows frame 1 under the mouse and frame 0 otherwise; a disabled one shows
    // frame 3.
    PaintSkinFrame(img, strip, on ? (over ? 1 : 0) : 3);
    img->setProperty("On", on);
    // White on the button's faces, dark on its grey disabled look.
    if (auto* caption = img->findChild<QLabel*>())
        SetLabelColour(caption, on ? LedLabelWhite : ButtonOffTextColour);
}

void TDebugCenterForm::SetButtonStates(int state) {
    // 0 is logging running, 1 logging stopped, 2 monitoring running, 3 monitoring stopped, and 4
    // all idle. States 0 to 3 repaint only their own group.
    switch (state) {
    case 0: PaintButtonState(0, false); PaintButtonState(1, true); break;
    case 1: PaintButtonState(0, true); PaintButtonState(1, false); break;
    case 2: PaintButtonState(2, false); PaintButtonState(3, true); PaintButtonState(4, false); break;
    case 3: PaintButtonState(2, true); PaintButtonState(3, false); PaintButtonState(4, true); break;
    case 4:
        PaintButtonState(0, true);
        PaintButtonState(1, false);
        PaintButtonState(2, true);
        PaintButtonState(3, false);
        PaintButtonState(4, true);
        break;
    default: break;
    }
}

void TDebugCenterForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous shows, sent by the window system, skip FormShow so the grid and selector aren't
    // rebuilt.
    if (!e->spontaneous())
        FormShow();
}

void TDebugCenterForm::closeEvent(QCloseEvent* e) {
    // Logging and monitoring stop before the window closes.
    FormClose();
    QWidget::closeEvent(e);
}

void TDebugCenterForm::setCell(int column, int row, const QString& text) {
    // Row 0 is the header; the table holds rows 1..56.
    if (row == 0) {
        auto* h = sgDbg_RegMonitoring->horizontalHeaderItem(column);
        if (!h)
            sgDbg_RegMonitoring->setHorizontalHeaderItem(column, h = new QTableWidgetItem);
        h->setText(text);
        return;
    }
    // Items are created on first write, centred, and column 0 is green.
    QTableWidgetItem* item = sgDbg_RegMonitoring->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (column == 0)
            item->setForeground(QColor(0, 128, 0));
        sgDbg_RegMonitoring->setItem(row - 1, column, item);
    }
    // The text is set only when it changes, so each poll doesn't rewrite unchanged cells.
    if (item->text() != text)
        item->setText(text);
}

void TDebugCenterForm::FormShow() {
    // At most 64 axes, plus column 0 for the register names.
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    sgDbg_RegMonitoring->setColumnCount(axes + 1);
    // The selector is created once per show and lives until FormClose deletes it.
    if (!AxesSel) {
        AxesSel = new TAxesSelForm(grpDbg_SelAxes);
        grpDbg_SelAxes->layout()->addWidget(AxesSel);
    }
    AxesSel->show();
    AxesSel->CreateAxisButtons(axes, TAxesSelForm::ModeToggle);
    AxesSel->tmrSelAxesRunChk->stop();
    SetButtonStates(4);
    sgDbg_RegMonitoring->setColumnWidth(0, 80);
    setCell(0, 0, QStringLiteral("R.Name"));
    setCell(0, 1, QStringLiteral("MSTS"));
    // Rows 2 to GridRows-1 take their names through RegisterDisplayOrder.
    for (int r = 2; r < GridRows; ++r)
        setCell(0, r, QString::fromLatin1(RegisterNames[RegisterDisplayOrder[r - 2]]));
    for (int a = 0; a < axes; ++a)
        setCell(a + 1, 0, QStringLiteral("Axis %1").arg(a));
    cmbDbg_DebugLevel->clear();
    cmbDbg_DebugLevel->addItems({QStringLiteral("Level 1: Only Error(s)"), QStringLiteral("Level 2: Only Command Function(s)"),
                                 QStringLiteral("Level 3: Every Functions except for some"),
                                 QStringLiteral("Level 4: All Functions")});
    // Restores the level that FormClose saved.
    cmbDbg_DebugLevel->setCurrentIndex(levelIndex_);
}

void TDebugCenterForm::FormClose() {
    // Saves the level, with no selection (-1) saved as 0.
    levelIndex_ = cmbDbg_DebugLevel->currentIndex() < 0 ? 0 : cmbDbg_DebugLevel->currentIndex();
    // The same handlers as the Stop buttons, so the library's log and the poll timer both end.
    btnDbg_DebugLogClick(1);
    btnDbg_RegMonitoringStartClick(3);
    tmrDbg_RegMonitoring->stop();
    delete AxesSel;
    AxesSel = nullptr;
    MonitoredAxes.clear();
}

void TDebugCenterForm::btnDbg_DebugLogClick(int tag) {
    if (tag == 0) {
        LogRunning = true;
        SetButtonStates(0);
        QString path = LogFilePath;
        // With no path chosen, the default file is used and shown.
        if (path.isEmpty()) {
            // The SDK opens the file: its folder must be there first.
            QDir().mkpath(debugFolder());
            path = DefaultLogPath();
            edtDbg_DebugLogPath->setText(path);
        }
        // Combo index 0 to 3 becomes level 1 to 4; Stop passes level 0.
        const int level = cmbDbg_DebugLevel->currentIndex() + 1;
        const QByteArray text = path.toLocal8Bit();
        CPmxLib::mmDlogSetup(level, text.constData());
    } else if (tag == 1) {
        LogRunning = false;
        SetButtonStates(1);
        CPmxLib::mmDlogSetup(0, "Disable");
    }
}

void TDebugCenterForm::Button1Click() {
    const QString folder = debugFolder();
    QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("Save Debug Log File"), folder, QStringLiteral("Debug Log File ( *.txt )"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("DebugLog.txt"));
    // A cancel changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only stored; it takes effect at the next Start LOG.
    LogFilePath = dialog.selectedFiles().front();
    edtDbg_DebugLogPath->setText(LogFilePath);
}

void TDebugCenterForm::chkDbg_AxesSelectAllClick() {
    if (!AxesSel)
        return;
    if (chkDbg_AxesSelectAll->isChecked())
        AxesSel->SelectAllAxes();
    else
        AxesSel->DeselectAllAxes();
}

void TDebugCenterForm::btnDbg_RegMonitoringStartClick(int tag) {
    if (tag == 2) {
        const int count = AxesSel ? AxesSel->GetSelectedCount() : 0;
        // With nothing selected, Start only shows the stopped look and doesn't start the timer.
        if (count <= 0) {
            MonitoringRunning = false;
            SetButtonStates(3);
            return;
        }
        MonitoredAxes.assign(static_cast<size_t>(count), 0);
        AxesSel->GetSelectedAxes(MonitoredAxes.data());
        MonitoringRunning = true;
        SetButtonStates(2);
        // Every axis column is first collapsed to width 0, and then only the monitored ones get 64
        // px.
        for (int c = 1; c < sgDbg_RegMonitoring->columnCount(); ++c)
            sgDbg_RegMonitoring->setColumnWidth(c, 0);
        for (int a : MonitoredAxes)
            if (a + 1 < sgDbg_RegMonitoring->columnCount())
                sgDbg_RegMonitoring->setColumnWidth(a + 1, 64);
        tmrDbg_RegMonitoring->start();
    } else if (tag == 3) {
        MonitoringRunning = false;
        SetButtonStates(3);
        tmrDbg_RegMonitoring->stop();
        MonitoredAxes.clear();
    }
}

void TDebugCenterForm::tmrDbg_RegMonitoringTimer() {
    for (int a : MonitoredAxes) {
        if (a + 1 >= sgDbg_RegMonitoring->columnCount())
            continue;
        // The all-ones preset shows as ffffffff when a read leaves the value unwritten.
        unsigned value = 0xFFFFFFFFu;
        CPmxLib::mmAdvReadMainSpace(a, 0, &value);
        // Eight-wide, right-aligned lowercase hex.
        setCell(a + 1, 1, QString::asprintf("%8x", value));
        for (int r = 2; r < GridRows; ++r) {
            unsigned reg = 0xFFFFFFFFu;
            CPmxLib::mmAdvReadRegister(a, RegisterDisplayOrder[r - 2], &reg);
            setCell(a + 1, r, QString::asprintf("%8x", reg));
        }
    }
}

// Saves from the current selection, not from MonitoredAxes, so it takes the texts the grid holds
// now. QSaveFile writes to a temporary file and replaces the target only on commit. Any failure
// shows a message box with the error and returns false.
bool TDebugCenterForm::btnDbg_RegFileSaveClick() {
    const QString path = RegisterDumpPath();
    std::vector<int> axes;
    if (AxesSel && AxesSel->GetSelectedCount() > 0) {
        axes.assign(static_cast<size_t>(AxesSel->GetSelectedCount()), 0);
        AxesSel->GetSelectedAxes(axes.data());
    }
    auto cell = [this](int column, int row) -> QString {
        if (row == 0) {
            auto* h = sgDbg_RegMonitoring->horizontalHeaderItem(column);
            return h ? h->text() : QString();
        }
        auto* item = sgDbg_RegMonitoring->item(row - 1, column);
        return item ? item->text() : QString();
    };
    QDir().mkpath(debugFolder());
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        for (int r = 0; r < GridRows; ++r) {
            // The header row is the name plus one tab, then each axis header plus two tabs. Data
            // rows are the name plus two tabs, then each value plus one tab.
            QString line = cell(0, r) + (r == 0 ? QStringLiteral("\t") : QStringLiteral("\t\t"));
            for (int a : axes)
                line += cell(a + 1, r) + (r == 0 ? QStringLiteral("\t\t") : QStringLiteral("\t"));
            line += QLatin1Char('\n');
            file.write(line.toLocal8Bit());
        }
        ok = file.commit();
    }
    if (!ok) {
        TfrmMsg* box = MsgBox ? MsgBox : CreateMsgBox();
        box->SetMessage(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()), 0);
        box->ShowModal();
        return false;
    }
    if (OpenDump)
        OpenDump(path);
    return true;
}

void TDebugCenterForm::mnView_DebugCenterClick(int tag) {
    for (QAction* a : pmViewSelect->actions())
        a->setChecked(a->property("Tag").toInt() == tag);
    // The width is reset first; each view then sets its own height.
    resize(658, height());
    switch (tag) {
    case 0:
        grpDbg_DebugInfo->show();
        grpDbg_RegisterInfo->show();
        grpDbg_RegisterInfo->setGeometry(11, 177, grpDbg_DebugInfo->width(), 502);
        resize(658, 689);
        break;
    case 1:
        grpDbg_DebugInfo->show();
        grpDbg_RegisterInfo->hide();
        resize(658, 170);
        break;
    case 2:
        grpDbg_DebugInfo->hide();
        grpDbg_RegisterInfo->show();
        resize(658, 540);
        grpDbg_RegisterInfo->setGeometry(0, 25, 658, 530 - 15);
        break;
    case 3:
        grpDbg_DebugInfo->hide();
        grpDbg_RegisterInfo->hide();
        resize(658, 25);
        break;
    default: break;
    }
}

bool TDebugCenterForm::eventFilter(QObject* watched, QEvent* e) {
    // Events that drag_ handles are consumed; the rest go to the base filter.
    if (drag_.handle(this, e))
        return true;
    return QWidget::eventFilter(watched, e);
}
