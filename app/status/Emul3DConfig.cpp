/*
 * A dialog that edits how the docked 3D status view draws motion. On a program-initiated show it
 * loads the widgets from the view and from the scene's getters: position source, cube display,
 * element count and each axis range. Apply checks all eight range texts first, then writes every
 * setting back. While a "Range - Min" or "Range - Max" box is checked, an edited range text is
 * copied to the other three edits in its row. The copying_ flag stops those programmatic text
 * changes from copying again. Close clears the global dialog pointer and deletes the dialog later.
 */
#include "Emul3DConfig.h"

#include "AppForms.h"
#include "MainForm.h"
#include "MotStatus3D.h"
#include "MsgBox.h"
#include "ORBVIEW.h"
#include "QUENSpinEdit.h"
#include "SpinNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>

#include <cmath>
#include <optional>

namespace {
// Object names by tag, matching the Edits index: tags 0..3 are the minimum row and 4..7 the
// maximum row, in X, Y, Z, U order.
const char* const EditNames[8] = {"EditXMin", "EditYMin", "EditZMin", "EditUMin",
                                  "EditXMax", "EditYMax", "EditZMax", "EditUMax"};

// Gives an empty optional when the text does not convert. Apply and EditChange both use it, so
// they accept exactly the same texts.
std::optional<double> rangeValue(const QString& text) { return ParseDecimal(text); }
} // namespace

// Builds a fixed-size layout. ChkViewLTC, ChkSetGridAll and the four ChkUseGrid boxes are created
// hidden, though BtnDefaultClick still resets them.
Tfrm3dEmulatorConfig::Tfrm3dEmulatorConfig(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Tfrm3dEmulatorConfig"));
    setWindowTitle(QStringLiteral("3D Emulator Configuration"));
    setFixedSize(619, 275);
    // Makes a 20-pixel-high label and returns it, so callers can rename or realign it.
    auto label = [this](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    label(QStringLiteral("3D Target"), 12, 12, 70);
    Cmb3DTargetPosition = new QComboBox(this);
    Cmb3DTargetPosition->setObjectName(QStringLiteral("Cmb3DTargetPosition"));
    Cmb3DTargetPosition->addItems({QStringLiteral("Command Position"), QStringLiteral("Feedback Position")});
    Cmb3DTargetPosition->setGeometry(90, 10, 160, 24);

    label(QStringLiteral("Trace Setting"), 12, 44, 100);
    ChkViewCube = new QCheckBox(QStringLiteral("View Cube"), this);
    ChkViewCube->setObjectName(QStringLiteral("ChkViewCube"));
    ChkViewCube->setGeometry(20, 66, 100, 20);
    ChkViewLTC = new QCheckBox(QStringLiteral("View Latch Count"), this);
    ChkViewLTC->setObjectName(QStringLiteral("ChkViewLTC"));
    ChkViewLTC->hide();
    label(QStringLiteral("Max Data Num"), 130, 66, 90);
    QUENSpinEditMaxDataNum = new TQUENSpinEdit(this);
    QUENSpinEditMaxDataNum->setObjectName(QStringLiteral("QUENSpinEditMaxDataNum"));
    QUENSpinEditMaxDataNum->SetPrecision(0);
    QUENSpinEditMaxDataNum->SetMinValue(0);
    QUENSpinEditMaxDataNum->SetMaxValue(999999);
    QUENSpinEditMaxDataNum->SetIncrement(1);
    QUENSpinEditMaxDataNum->SetGaugeMaxValue(20000);
    QUENSpinEditMaxDataNum->SetEditorEnabled(false);
    QUENSpinEditMaxDataNum->setGeometry(222, 62, 110, 28);
    label(QStringLiteral("Trace Performance"), 350, 44, 130);
    TrackBarTracePerformance = new QSlider(Qt::Horizontal, this);
    TrackBarTracePerformance->setObjectName(QStringLiteral("TrackBarTracePerformance"));
    // The range is 16..80 with a tick every 8, which gives nine ticks. The "Max" label sits at the
    // left end and "Min" at the right, so the lowest value is at the "Max" side. Apply copies the
    // value to the view's TracePerformance.
    TrackBarTracePerformance->setRange(16, 80);
    TrackBarTracePerformance->setTickInterval(8);
    TrackBarTracePerformance->setTickPosition(QSlider::TicksBelow);
    TrackBarTracePerformance->setValue(16);
    TrackBarTracePerformance->setGeometry(380, 66, 200, 24);
    label(QStringLiteral("Max"), 350, 66, 28);
    label(QStringLiteral("Min"), 584, 66, 28);

    const char* const axes[4] = {"Axis - X", "Axis - Y", "Axis - Z", "Axis - U"};
    for (int k = 0; k < 4; ++k) {
        auto* l = label(QString::fromLatin1(axes[k]), 140 + k * 110, 104, 100);
        // "XYZU"[k] gives the suffix, so the labels are named LblAxisX through LblAxisU.
        l->setObjectName(QStringLiteral("LblAxis%1").arg(QChar(QLatin1Char("XYZU"[k]))));
        l->setAlignment(Qt::AlignCenter);
    }
    ChkSetMinAll = new QCheckBox(QStringLiteral("Range - Min"), this);
    ChkSetMinAll->setObjectName(QStringLiteral("ChkSetMinAll"));
    ChkSetMinAll->setGeometry(12, 128, 120, 22);
    ChkSetMaxAll = new QCheckBox(QStringLiteral("Range - Max"), this);
    ChkSetMaxAll->setObjectName(QStringLiteral("ChkSetMaxAll"));
    ChkSetMaxAll->setGeometry(12, 158, 120, 22);
    for (int t = 0; t < 8; ++t) {
        // The defaults are -20000 for minimums and 20000 for maximums, the same values
        // BtnDefaultClick uses. The texts are set before the connect below, so they do not reach
        // EditChange.
        auto* e = new QLineEdit(QString::fromLatin1(t < 4 ? "-20000" : "20000"), this);
        e->setObjectName(QString::fromLatin1(EditNames[t]));
        e->setProperty("Tag", t);
        // x = 140 + (t % 4) * 110 places each edit under its axis label. Example: t = 5 goes in
        // column 1 at x = 250, on the maximum row at y = 158.
        e->setGeometry(140 + (t % 4) * 110, t < 4 ? 128 : 158, 100, 22);
        // textChanged also fires on programmatic setText, which is why FormShow and EditChange
        // raise copying_ around their writes.
        connect(e, &QLineEdit::textChanged, this, [this, t] { EditChange(t); });
        Edits[static_cast<size_t>(t)] = e;
    }
    ChkSetGridAll = new QCheckBox(QStringLiteral("Grid Set"), this);
    ChkSetGridAll->setObjectName(QStringLiteral("ChkSetGridAll"));
    ChkSetGridAll->hide();
    for (int k = 0; k < 4; ++k) {
        ChkUseGrid[static_cast<size_t>(k)] = new QCheckBox(QStringLiteral("Use Grid"), this);
        ChkUseGrid[static_cast<size_t>(k)]->setObjectName(QStringLiteral("ChkUseGrid%1").arg(QChar(QLatin1Char("XYZU"[k]))));
        ChkUseGrid[static_cast<size_t>(k)]->hide();
    }
    BtnDefault = new QPushButton(QStringLiteral("Default"), this);
    BtnDefault->setObjectName(QStringLiteral("BtnDefault"));
    BtnDefault->setGeometry(330, 230, 86, 28);
    BtnApply = new QPushButton(QStringLiteral("Apply"), this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    BtnApply->setGeometry(424, 230, 86, 28);
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(518, 230, 86, 28);
    connect(BtnDefault, &QPushButton::clicked, this, [this] { BtnDefaultClick(); });
    connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

// Null when there is no main form, no docked status form, or when its first monitor is not a 3D
// form (dynamic_cast).
TMotStatus3DForm* Tfrm3dEmulatorConfig::view() {
    if (!MainForm || !MainForm->DockedMotionStatusForm)
        return nullptr;
    return dynamic_cast<TMotStatus3DForm*>(MainForm->DockedMotionStatusForm->Monitor(0));
}

void Tfrm3dEmulatorConfig::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only a show started by the program reloads the values. A spontaneous show from the window
    // system keeps the user's unapplied edits.
    if (!e->spontaneous())
        FormShow();
}

void Tfrm3dEmulatorConfig::FormShow() {
    TMotStatus3DForm* v = view();
    Cmb3DTargetPosition->setCurrentIndex(v && v->PositionSource == 1 ? 1 : 0);
    ChkViewCube->setChecked(GetEnableCubeDisp() != 0);
    QUENSpinEditMaxDataNum->SetValue(GetMaxElem());
    // Without a view, axes 0..3 and the command position are shown.
    const std::array<int, 4> axes = v ? v->ViewAxes : std::array<int, 4>{0, 1, 2, 3};
    copying_ = true;  // the texts come from the scene: nothing to copy
    for (int k = 0; k < 4; ++k) {
        double min = 0, max = 0;
        // min and max start at 0, so a range the call leaves unset shows as 0.
        GetAxisRange(axes[static_cast<size_t>(k)], &min, &max);
        Edits[static_cast<size_t>(k)]->setText(FormatGeneral(min));
        Edits[static_cast<size_t>(k + 4)]->setText(FormatGeneral(max));
    }
    copying_ = false;
}

// Nothing is written until all eight texts convert. An invalid text shows a modal notice and
// returns false, so BtnDefaultClick's texts and a failed Apply leave the scene untouched.
bool Tfrm3dEmulatorConfig::BtnApplyClick() {
    // Every range first: a text that is not a number applies nothing.
    double values[8];
    for (int t = 0; t < 8; ++t) {
        const QString text = Edits[static_cast<size_t>(t)]->text();
        const std::optional<double> v = rangeValue(text);
        if (!v) {
            TfrmMsg* box = MsgBox ? MsgBox : CreateMsgBox();
            box->SetMessage(QStringLiteral("'%1' is not a valid floating point value").arg(text), 0);
            box->ShowModal();
            return false;
        }
        values[t] = *v;
    }
    TMotStatus3DForm* v = view();
    if (v) {
        const int item = Cmb3DTargetPosition->currentIndex() == 1 ? 1 : 0;
        v->PositionSource = item;
        (item == 1 ? v->mnFeedbackCount : v->mnCommandCount)->setChecked(true);
    }
    SetEnableCubeDisp(ChkViewCube->isChecked() ? 1 : 0);
    // The count is truncated toward zero, and anything not positive becomes 1, which is also
    // written back to the spin edit. Example: 0.7 becomes 0, then 1.
    long long n = static_cast<long long>(std::trunc(QUENSpinEditMaxDataNum->GetValue()));
    if (n <= 0) {
        n = 1;
        QUENSpinEditMaxDataNum->SetValue(1);
    }
    SetMaxElem(static_cast<int>(n));
    if (v)
        v->TracePerformance = TrackBarTracePerformance->value();
    const std::array<int, 4> axes = v ? v->ViewAxes : std::array<int, 4>{0, 1, 2, 3};
    const int ids[4] = {axes[0], axes[1], axes[2], axes[0] + 3};
    // values[k] is the minimum and values[k + 4] the maximum of the k-th id.
    for (int k = 0; k < 4; ++k)
        SetAxisRange(ids[k], values[k], values[k + 4]);
    return true;
}

// Copies only while the row's "all" box is checked. Programmatic writes return at once because
// copying_ is set.
void Tfrm3dEmulatorConfig::EditChange(int tag) {
    if (copying_ || tag < 0 || tag > 7)
        return;
    const bool copy = tag < 4 ? ChkSetMinAll->isChecked() : ChkSetMaxAll->isChecked();
    if (!copy)
        return;
    const QString text = Edits[static_cast<size_t>(tag)]->text();
    // Typing raises nothing; only a text that converts ("-" alone counts as 0) is copied.
    if (text != QLatin1String("-") && !rangeValue(text))
        return;
    copying_ = true;
    // Example: tag 6 gives first = 4, so edits 4, 5 and 7 receive the text.
    const int first = tag < 4 ? 0 : 4;
    for (int t = first; t < first + 4; ++t)
        if (t != tag)
            Edits[static_cast<size_t>(t)]->setText(text);
    copying_ = false;
}

// Unchecks the two "all" boxes before resetting the texts, so the eight writes do not copy into
// each other. Apply then runs at once with valid numbers.
void Tfrm3dEmulatorConfig::BtnDefaultClick() {
    ChkViewLTC->setChecked(false);
    Cmb3DTargetPosition->setCurrentIndex(0);
    ChkViewCube->setChecked(true);
    QUENSpinEditMaxDataNum->SetValue(2000);
    TrackBarTracePerformance->setValue(16);
    ChkSetMinAll->setChecked(false);
    ChkSetMaxAll->setChecked(false);
    ChkSetGridAll->setChecked(false);
    for (QCheckBox* c : ChkUseGrid)
        c->setChecked(false);
    for (int t = 0; t < 8; ++t)
        Edits[static_cast<size_t>(t)]->setText(QString::fromLatin1(t < 4 ? "-20000" : "20000"));
    BtnApplyClick();
}

void Tfrm3dEmulatorConfig::BtnCloseClick() {
    // The next "Configuration" makes a new dialog.
    if (Emulator3DConfigForm == this)
        Emulator3DConfigForm = nullptr;
    // hide() first, then deleteLater(), so deletion waits for the event loop after this click
    // handler returns.
    hide();
    deleteLater();
}
