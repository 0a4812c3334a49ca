/*
 * Shows the command and feedback position and speed of every bound axis, up to 64, in a table with
 * a coloured marker per row for the axis state, plus four latch values for each of four window
 * axes and a position-reset menu. PosVelModel holds the cell strings and signals only the cells
 * whose text changes. The form lays fixed panels over the table's first column, and
 * UpdateRowPanels copies the axis names and marker colours of the rows scrolled into view onto
 * them. InitAxes rebuilds rows and menu for the bound axis count, and each tick's RefreshStatus
 * updates cells, RowState, RowColour and the latch fields from AxisStatusSnapshot.
 */
#include "MotStatusWholePosVel.h"

#include "AxisPositionReset.h"
#include "AxisStatusSnapshot.h"
#include "ColorRef.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <cmath>

namespace {
// Colours are kept as ColorRef words and turned into QColor by FromColorRef when a marker is
// painted.
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Red = 0x0000FF;
// HeaderHeight and DataRowHeight place both the table rows and the panels laid over them, so
// changing one without the other misaligns the panels.
constexpr int HeaderHeight = 20;
constexpr int DataRowHeight = 21;
constexpr int GridWidth = 480;
// Width added to the table when there are more axes than panels, so the vertical scroll bar does
// not cover the last column.
constexpr int ScrollBarRoom = 18;
const char* const Headers[] = {"", "Command Pos.", "Feedback Pos.", "Command Vel.", "Feedback Vel."};
// Object-name stems for the four latch columns, in the order of the first index of LatchEdits.
const char* const LatchNames[] = {"PosCmd", "PosFeed", "Deviation", "General"};
} // namespace

QVariant PosVelModel::data(const QModelIndex& index, int role) const {
    // Rows at or beyond rows_, which setRows keeps at 64 or less, give no data.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= 64)
        return {};
    if (role == Qt::DisplayRole)
        return cells_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant PosVelModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns)
        return QString::fromLatin1(Headers[section]);
    return {};
}

void PosVelModel::setRows(int rows) {
    // Clamps to 0 to 64 and resets the model only when the count changes; only newly added rows
    // are emptied, so going from 4 to 8 rows clears rows 4 to 7.
    rows = rows < 0 ? 0 : (rows > 64 ? 64 : rows);
    if (rows == rows_)
        return;
    beginResetModel();
    for (int r = rows_; r < rows; ++r)
        cells_[static_cast<size_t>(r)] = {};
    rows_ = rows;
    endResetModel();
}

// Returns false for a cell out of range or already holding the text; otherwise it stores the text
// and signals that one cell, so steady values cost no repaint.
bool PosVelModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_ || column < 0 || column >= Columns)
        return false;
    QString& c = cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (c == text)
        return false;
    c = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
    return true;
}

// Cells out of range read as an empty string, which is what the panels below the last row show.
QString PosVelModel::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= Columns)
        return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Monitor number 3; the doubled ampersand in the title collapses to a single one.
TMotStatusWholePosVelForm::TMotStatusWholePosVelForm(QWidget* owner)
    : TMonitorFrame(3, "TMotStatusWholePosVelForm", "tmrMotPosVel",
                    QStringLiteral("Position/Velocity  && Latch Count").replace(QStringLiteral("&&"), QStringLiteral("&")),
                    owner),
      lib_(GetSelLib()) {
    resize(572, 576);
    RowColour.fill(White);

    model_ = new PosVelModel(this);
    sgPosVelMonitoring = new QTableView(this);
    sgPosVelMonitoring->setObjectName(QStringLiteral("sgPosVelMonitoring"));
    sgPosVelMonitoring->setModel(model_);
    // Tall enough for the header and exactly RowPanels rows, so each visible row lies under one
    // panel.
    sgPosVelMonitoring->setGeometry(10, 30, GridWidth, HeaderHeight + DataRowHeight * RowPanels + 2);
    sgPosVelMonitoring->verticalHeader()->hide();
    sgPosVelMonitoring->verticalHeader()->setDefaultSectionSize(DataRowHeight);
    sgPosVelMonitoring->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgPosVelMonitoring->horizontalHeader()->setFixedHeight(HeaderHeight);
    sgPosVelMonitoring->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Scrolling by whole rows keeps each row aligned with its fixed panel.
    sgPosVelMonitoring->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    sgPosVelMonitoring->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgPosVelMonitoring->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgPosVelMonitoring->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPosVelMonitoring->setSelectionMode(QAbstractItemView::NoSelection);
    sgPosVelMonitoring->setFrameShape(QFrame::NoFrame);
    const int widths[] = {60, 103, 104, 104, 104};
    for (int c = 0; c < PosVelModel::Columns; ++c)
        sgPosVelMonitoring->setColumnWidth(c, widths[c]);
    // A scroll brings different rows under the panels, so their captions and markers are copied
    // again.
    connect(sgPosVelMonitoring->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateRowPanels(); });

    // Over the grid's top-left cell: the reset button.
    btnResetPos = new QToolButton(this);
    btnResetPos->setObjectName(QStringLiteral("btnResetPos"));
    btnResetPos->setAutoRaise(true);
    btnResetPos->setText(QStringLiteral("0"));
    // Sits over the header cell of column 0, whose caption is empty.
    btnResetPos->setGeometry(10, 30, 60, HeaderHeight);
    pmResetPos = new QMenu(this);
    pmResetPos->setObjectName(QStringLiteral("pmResetPos"));
    // All Axes and the separator are menu items 0 and 1; InitAxes keeps these two and rebuilds the
    // per-axis items after them.
    QAction* all = pmResetPos->addAction(QStringLiteral("All Axes"));
    all->setObjectName(QStringLiteral("AllAxes1"));
    all->setProperty("Tag", 99);
    connect(all, &QAction::triggered, this, [this] { ResetPosClick(99); });
    pmResetPos->addSeparator();
    connect(btnResetPos, &QToolButton::clicked, this, [this] { btnResetPosClick(); });

    // Row panels over column 0 of the visible rows, each with its marker.
    for (int i = 0; i < RowPanels; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("lblSgAxis%1").arg(i));
        // Panel i covers column 0 of visible row i, hiding the cell beneath and showing the text
        // UpdateRowPanels copies in; the 4-pixel marker at its left edge carries the row's state
        // colour.
        panel->setGeometry(10, 30 + HeaderHeight + i * DataRowHeight, 60, DataRowHeight - 1);
        panel->setAlignment(Qt::AlignCenter);
        panel->setAutoFillBackground(true);
        auto* marker = new QWidget(panel);
        marker->setObjectName(QStringLiteral("shpSgAxis%1").arg(i));
        marker->setGeometry(0, 0, 4, DataRowHeight - 1);
        marker->setAutoFillBackground(true);
        lblSgAxis[static_cast<size_t>(i)] = panel;
        shpSgAxis[static_cast<size_t>(i)] = marker;
    }

    // The latch table of the strip's window.
    for (int k = 0; k < 4; ++k) {
        auto* head = new QLabel(QStringLiteral("LTC %1").arg(k), this);
        head->setObjectName(QStringLiteral("pnlLtcLabel%1").arg(k));
        head->setAlignment(Qt::AlignCenter);
        head->setGeometry(80 + k * 110, 370, 104, 18);
    }
    for (int i = 0; i < 4; ++i) {
        auto* row = new QLabel(QStringLiteral("Axis %1").arg(i), this);
        row->setObjectName(QStringLiteral("lblAxis%1").arg(i));
        row->setGeometry(14, 390 + i * 24, 60, 20);
        lblAxis[static_cast<size_t>(i)] = row;
        for (int k = 0; k < 4; ++k) {
            auto* e = new QLineEdit(QStringLiteral("0.00"), this);
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(LatchNames[k])).arg(i));
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            e->setGeometry(80 + k * 110, 390 + i * 24, 104, 20);
            // LatchEdits is indexed [latch][slot]: columns are the four latches and rows the four
            // window slots.
            LatchEdits[static_cast<size_t>(k)][static_cast<size_t>(i)] = e;
        }
    }
    // FormCreate: "0.00" in the rows of the current axes.
    InitAxes();
}

// The timer is stopped first so that no refresh runs while the widgets are destroyed.
TMotStatusWholePosVelForm::~TMotStatusWholePosVelForm() { SetTimerEnabled(false); }

int TMotStatusWholePosVelForm::TopRow() const {
    // rowAt gives -1 when no row lies at the top, as with an empty model, and that is read as row
    // 0.
    const int top = sgPosVelMonitoring->rowAt(0);
    return top < 0 ? 0 : top;
}

void TMotStatusWholePosVelForm::InitAxes() {
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    const int width = axes > RowPanels ? GridWidth + ScrollBarRoom : GridWidth;
    sgPosVelMonitoring->resize(width, sgPosVelMonitoring->height());
    // The menu always lists the bound platform's axes only.
    QList<QAction*> items = pmResetPos->actions();
    // Deleting a QAction also removes it from the menu, clearing the items for the previous
    // platform's axes.
    for (int i = 2; i < items.size(); ++i)
        delete items[i];
    if (axes > 0) {
        // Fewer than two axes still give four rows; with one axis, row 0 reads Axis 0 and rows 1
        // to 3 have blank captions but get zero values from ResetGrid.
        model_->setRows(axes < 2 ? 4 : axes);
        for (int a = 0; a < axes; ++a) {
            sgPosVelMonitoring->setRowHeight(a, DataRowHeight);
            model_->setCell(a, 0, QStringLiteral("Axis %1").arg(a));
            QAction* item = pmResetPos->addAction(QStringLiteral("Axis %1").arg(a));
            item->setProperty("Tag", a);
            // The axis index is captured by value, so each item resets its own axis and the Tag
            // property is not read here.
            connect(item, &QAction::triggered, this, [this, a] { ResetPosClick(a); });
        }
        for (int r = axes; r < model_->rowCount(); ++r)
            model_->setCell(r, 0, QString());
        ResetGrid();
    }
    // With no axes, the table keeps its previous rows and the menu keeps only All Axes, while the
    // latch window is marked empty.
    if (axes <= 0)
        ShownAxes = {-1, -1, -1, -1};
    else
        ShownCount = MonitorWindowRule(axes, ShownAxes);
}

void TMotStatusWholePosVelForm::ResetGrid() {
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    model_->setRows(axes < 2 ? 4 : axes);
    for (int r = 0; r < model_->rowCount(); ++r)
        for (int c = 1; c < PosVelModel::Columns; ++c)
            model_->setCell(r, c, QStringLiteral("0.00"));
    for (auto& latch : LatchEdits)
        for (QLineEdit* e : latch)
            e->setText(QStringLiteral("0.00"));
    for (int i = 0; i < 4; ++i)
        lblAxis[static_cast<size_t>(i)]->setText(QStringLiteral("Axis %1").arg(i));
    // With fewer axes than panels, panels appear only over existing rows and markers only over
    // real axes; one axis with four rows shows a marker on the first panel only.
    if (axes < RowPanels)
        for (int i = 0; i < RowPanels; ++i) {
            lblSgAxis[static_cast<size_t>(i)]->setVisible(i < model_->rowCount());
            shpSgAxis[static_cast<size_t>(i)]->setVisible(i < axes);
        }
    else
        for (int i = 0; i < RowPanels; ++i) {
            lblSgAxis[static_cast<size_t>(i)]->show();
            shpSgAxis[static_cast<size_t>(i)]->show();
        }
    // Panels were just shown or hidden, so their text and colour are refreshed for the current
    // scroll position.
    UpdateRowPanels();
}

// Only the latch table follows the window; last is ignored and the whole-axis table is unchanged.
void TMotStatusWholePosVelForm::SetAxesWindow(bool, int first, int) {
    for (int i = 0; i < 4; ++i) {
        ShownAxes[static_cast<size_t>(i)] = first + i;
        lblAxis[static_cast<size_t>(i)]->setText(QStringLiteral("Axis %1").arg(first + i));
    }
}

void TMotStatusWholePosVelForm::UpdateRowPanels() {
    const int top = TopRow();
    for (int i = 0; i < RowPanels; ++i) {
        const int row = top + i;
        QLabel* panel = lblSgAxis[static_cast<size_t>(i)];
        const QString text = model_->cell(row, 0);
        if (panel->text() != text)
            panel->setText(text);
        // Rows outside the 64 kept colours show white.
        const uint32_t colour = row >= 0 && row < 64 ? RowColour[static_cast<size_t>(row)] : White;
        QWidget* marker = shpSgAxis[static_cast<size_t>(i)];
        // The ColorRef property caches the marker's last colour so the palette is set only on a
        // change; an unset property reads as 0, so the isValid test forces the first paint.
        if (marker->property("ColorRef").toUInt() != colour || !marker->property("ColorRef").isValid()) {
            QPalette pal = marker->palette();
            pal.setColor(QPalette::Window, FromColorRef(colour));
            marker->setPalette(pal);
            marker->setProperty("ColorRef", colour);
        }
    }
}

void TMotStatusWholePosVelForm::refresh() { RefreshStatus(); }

void TMotStatusWholePosVelForm::RefreshStatus() {
    const int axes = AxisCount.load() > 64 ? 64 : AxisCount.load();
    const int platform = DevicePlatform.load();
    // The alarm is bit 13 of the status word on RTEX and MECHATROLINK-III and bit 1 on other
    // platforms, the same bits the ALM LED of the motion information monitor reads.
    const int alarmBit = platform == PlatformRtex || platform == PlatformMechatrolink ? 13 : 1;
    bool markers = false;
    for (int p = 0; p < axes; ++p) {
        const double values[4] = {AxisStatusSnapshot.CmdPos[p].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.FeedPos[p].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.CmdSpeed[p].load(std::memory_order_relaxed),
                                  std::fabs(AxisStatusSnapshot.FeedSpeed[p].load(std::memory_order_relaxed))};
        for (int c = 0; c < 4; ++c)
            model_->setCell(p, c + 1, QString::asprintf("%.2f", values[c]));
        int& state = RowState[static_cast<size_t>(p)];
        uint32_t& colour = RowColour[static_cast<size_t>(p)];
        const int before = state;
        // State priority: alarm (3, red) over motion (2, green) over servo on (1, blue) or off (0,
        // white), and a servo value other than 0 or 1 keeps the previous state. Example: on PCI,
        // an axis with bit 1 set turns red even while moving.
        if ((AxisStatusSnapshot.MioStatus[p].load(std::memory_order_relaxed) >> alarmBit) & 1) {
            if (state != 3) {
                colour = Red;
                state = 3;
            }
        } else if (AxisStatusSnapshot.MotionState[p].load(std::memory_order_relaxed) > 0) {
            if (state != 2) {
                colour = Green;
                state = 2;
            }
        } else {
            const int servo = AxisStatusSnapshot.ServoOn[p].load(std::memory_order_relaxed);
            if (servo == 1 && state != 1) {
                colour = Blue;
                state = 1;
            }
            if (servo == 0 && state != 0) {
                colour = White;
                state = 0;
            }
        }
        // Markers are copied at most once per tick, and only if some row's state changed.
        markers = markers || state != before;
    }
    if (markers)
        UpdateRowPanels();
    // The latch table covers at most four slots and skips negative or out-of-range axes.
    const int rows = ShownCount < 0 ? 0 : (ShownCount > 4 ? 4 : ShownCount);
    for (int i = 0; i < rows; ++i) {
        const int a = ShownAxes[static_cast<size_t>(i)];
        if (a < 0 || a >= MaxAxes)
            continue;
        for (int k = 0; k < 4; ++k) {
            const QString text =
                QString::asprintf("%.2f", AxisStatusSnapshot.Latch[k][a].load(std::memory_order_relaxed));
            QLineEdit* e = LatchEdits[static_cast<size_t>(k)][static_cast<size_t>(i)];
            if (e->text() != text)
                e->setText(text);
        }
    }
}

void TMotStatusWholePosVelForm::btnResetPosClick() {
    pmResetPos->popup(btnResetPos->mapToGlobal(QPoint(0, btnResetPos->height())));
}

void TMotStatusWholePosVelForm::ResetPosClick(int tag) {
    // Tag 99 resets every axis; any other tag resets that axis only if it is in range.
    if (tag == 99)
        ResetAllAxisPositions();
    else if (tag >= 0 && tag < MaxAxes)
        ResetAxisPosition(tag);
}
