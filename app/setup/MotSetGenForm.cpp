/*
 * Builds the general setup page and ties its controls to the common area of the bound platform's
 * configuration image, which common() cuts out of the work data. LoadConfig copies the area into
 * the controls while Loading is set. Each handler writes one field back, marks the settings
 * modified and, except on platform 1, recolours its row by comparing the stored value with what
 * readDevice gets from the SDK. showEvent enables rows per platform and refills the level list
 * before the base show loads the page. hideEvent stores every control through SaveControls, which
 * writes only while showsArea_ says the controls hold a loaded area.
 */
#include "MotSetGenForm.h"

#include "KeypadBinding.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "Utf8Cut.h"
#include "WorkDataImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cstring>

namespace {

// Level captions for platforms other than 1. An item's list position is the level number written
// into the image, so the order must not change.
const char* const kBoardLevels[] = {" Level 0: Disable debug logging", " Level 1: Log only when error occurs",
                                    " Level 2: Log command functions only",
                                    " Level 3: Log all except some functions (IsDone, GetPostion...)",
                                    " Level 4: Log all functions"};
// Platform 1 has only three levels. A stored level of 3 or 4 therefore shows no selection once
// fillLevels has put this list in place.
const char* const kNwioLevels[] = {" Level 0: DEBUG OUT WINDOW", " Level 1: DEBUG_OUT_LOCALFILE",
                                   " Level 2: DEBUG_OUT_CONSOLE"};

// Makes a 20-pixel-high named label. The parent widget owns it and deletes it with itself.
QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

} // namespace

// Builds the widgets at fixed geometry, then wires the handlers. The spin edit gets its range of
// 10 to 1000 and its start value of 50 inside SetLoading(true/false), before any OnChange is
// assigned.
TMotSetGenForm::TMotSetGenForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetGenForm"));
    grpMotGen = new QGroupBox(QStringLiteral("Motion Config - General"), this);
    // As wide as the longest debug level needs.
    grpMotGen->setGeometry(0, 0, 680, 320);
    chkMotGen_SdkShowErrorAuto = new QCheckBox(QStringLiteral("Show error message automatically"), grpMotGen);
    chkMotGen_SdkShowErrorAuto->setObjectName(QStringLiteral("chkMotGen_SdkShowErrorAuto"));
    chkMotGen_SdkShowErrorAuto->setToolTip(QStringLiteral(
        "If this item is checked, then the PMXSDK show error message automatically when an error ocurrs"));
    chkMotGen_SdkShowErrorAuto->setGeometry(16, 24, 400, 22);
    auto* speedGroup = new QGroupBox(QStringLiteral("Actual (Feedback) Speed Check"), grpMotGen);
    speedGroup->setGeometry(10, 54, 660, 80);
    chkMotGen_ActualSpdChkEnable = new QCheckBox(QStringLiteral("Actual (Feedback) Speed Check Enable"), speedGroup);
    chkMotGen_ActualSpdChkEnable->setObjectName(QStringLiteral("chkMotGen_ActualSpdChkEnable"));
    chkMotGen_ActualSpdChkEnable->setGeometry(10, 20, 400, 22);
    lblMotGen_ActualSpdChkInterval = label(speedGroup, "lblMotGen_ActualSpdChkInterval", "Check Interval", 10, 48, 120);
    csedtMotGen_ActualSpdChkInterval = new TQUENSpinEdit(speedGroup);
    csedtMotGen_ActualSpdChkInterval->setObjectName(QStringLiteral("csedtMotGen_ActualSpdChkInterval"));
    csedtMotGen_ActualSpdChkInterval->setGeometry(140, 46, 120, 24);
    csedtMotGen_ActualSpdChkInterval->SetLoading(true);
    csedtMotGen_ActualSpdChkInterval->SetMinValue(10);
    csedtMotGen_ActualSpdChkInterval->SetMaxValue(1000);
    csedtMotGen_ActualSpdChkInterval->SetIncrement(1.0);
    csedtMotGen_ActualSpdChkInterval->SetTrackBarEnabled(false);
    csedtMotGen_ActualSpdChkInterval->SetEditorEnabled(false);
    csedtMotGen_ActualSpdChkInterval->SetValue(50);
    csedtMotGen_ActualSpdChkInterval->SetLoading(false);
    label(speedGroup, "lblMotGen_IntervalUnit", "(ms)", 266, 48, 40);
    auto* logGroup = new QGroupBox(QStringLiteral("Debug Logging"), grpMotGen);
    logGroup->setGeometry(10, 140, 660, 110);
    lblMotGen_DebugLogLevel = label(logGroup, "lblMotGen_DebugLogLevel", "Debug Logging Level", 10, 22, 160);
    cmbMotGen_DebugLogLevel = new QComboBox(logGroup);
    cmbMotGen_DebugLogLevel->setObjectName(QStringLiteral("cmbMotGen_DebugLogLevel"));
    cmbMotGen_DebugLogLevel->setGeometry(176, 20, 450, 24);
    lblMotGen_DebugLogFilePath = label(logGroup, "lblMotGen_DebugLogFilePath", "Debug Log File Path", 10, 56, 160);
    edtMotGen_DebugLogFilePath = new QLineEdit(QStringLiteral("C:\\"), logGroup);
    edtMotGen_DebugLogFilePath->setObjectName(QStringLiteral("edtMotGen_DebugLogFilePath"));
    edtMotGen_DebugLogFilePath->setGeometry(176, 54, 416, 24);
    edtMotGen_DebugLogFilePath->setMaxLength(MaxPathBytes);
    bbtnMotGen_DebugLogBrowse = new QPushButton(QStringLiteral("..."), logGroup);
    bbtnMotGen_DebugLogBrowse->setObjectName(QStringLiteral("bbtnMotGen_DebugLogBrowse"));
    bbtnMotGen_DebugLogBrowse->setGeometry(596, 54, 30, 24);

    // The interval takes no typing: up and down and the keypad only.
    csedtMotGen_ActualSpdChkInterval->OnKeyPress = [](TQUENSpinEdit*, QChar& key) { key = QChar(); };
    AttachKeypad(csedtMotGen_ActualSpdChkInterval);
    // OnChange is a callback member, not a signal, so a lambda forwards it to the slot.
    csedtMotGen_ActualSpdChkInterval->OnChange = [this](TQUENSpinEdit*) { csedtMotGen_ActualSpdChkIntervalChange(); };
    connect(chkMotGen_SdkShowErrorAuto, &QCheckBox::toggled, this, &TMotSetGenForm::chkMotGen_SdkShowErrorAutoClick);
    connect(chkMotGen_ActualSpdChkEnable, &QCheckBox::toggled, this, &TMotSetGenForm::chkMotGen_ActualSpdChkEnableClick);
    // activated fires only on a user's choice, not on setCurrentIndex from LoadConfig or
    // fillLevels, so loading the list never writes the level back.
    connect(cmbMotGen_DebugLogLevel, &QComboBox::activated, this, &TMotSetGenForm::cmbMotGen_DebugLogLevelChange);
    // textChanged also fires on setText, from LoadConfig and from the browse button. The Loading
    // guard in the handler keeps a load from writing.
    connect(edtMotGen_DebugLogFilePath, &QLineEdit::textChanged, this, &TMotSetGenForm::edtMotGen_DebugLogFilePathChange);
    connect(bbtnMotGen_DebugLogBrowse, &QPushButton::clicked, this, &TMotSetGenForm::bbtnMotGen_DebugLogBrowseClick);
}

// Returns the common area of the bound platform's image, located at that platform's offset and
// size. A default, invalid area is returned when the page edits another platform or the number is
// not 0, 1 or 2; every caller returns early when valid() is false.
motioncfg::ConfigCommonArea TMotSetGenForm::common() const {
    if (!editsBoundPlatform()) return motioncfg::ConfigCommonArea();
    const int p = platform();
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    switch (p) {
    case 0: return motioncfg::PciConfigImage(image).common();
    case 1: return motioncfg::NwioConfigImage(image).common();
    case 2: return motioncfg::RtexConfigImage(image).common();
    default: return motioncfg::ConfigCommonArea();
    }
}

// The device's values, outputs preset to 0 (on RTEX no PCI SDK answers).
TMotSetGenForm::Device TMotSetGenForm::readDevice() const {
    Device d;
    CPmxLib::mmErrGetEnableAutoMessage(&d.autoMessage);
    CPmxLib::mmCfgGetActSpdCheck(&d.enable, &d.interval);
    CPmxLib::mmDlogGetCurLevel(&d.level);
    // The buffer is 261 zeroed bytes and strnlen caps the length at 260, so the copied string ends
    // at the first terminator and never runs past the buffer.
    char path[261] = {};
    CPmxLib::mmDlogGetCurFilePath(path);
    d.path.assign(path, strnlen(path, 260));
    return d;
}

// Returns the edit's text as UTF-8, cut by utf8::cut to at most MaxPathBytes bytes. LoadConfig,
// SaveControls and the path handler all go through the same limit.
std::string TMotSetGenForm::pathBytes() const {
    const std::string text = edtMotGen_DebugLogFilePath->text().toStdString();
    return std::string(utf8::cut(text, MaxPathBytes));
}

// Refills the level list for the current platform and selects level 0. LoadConfig later overwrites
// that selection with the stored level.
void TMotSetGenForm::fillLevels() {
    cmbMotGen_DebugLogLevel->clear();
    if (platform() == 1) {
        for (const char* t : kNwioLevels) cmbMotGen_DebugLogLevel->addItem(QString::fromLatin1(t));
    } else {
        for (const char* t : kBoardLevels) cmbMotGen_DebugLogLevel->addItem(QString::fromLatin1(t));
    }
    cmbMotGen_DebugLogLevel->setCurrentIndex(0);
}

// Enables the SDK rows only on platform 0 and the path edit on every platform but 2. It then
// rebuilds the level list while Loading is 1 and finally lets the base show load the page.
void TMotSetGenForm::showEvent(QShowEvent* e) {
    const int p = platform();
    const bool pci = p == 0;
    Loading = 1;
    chkMotGen_SdkShowErrorAuto->setEnabled(pci);
    chkMotGen_ActualSpdChkEnable->setEnabled(pci);
    csedtMotGen_ActualSpdChkInterval->setEnabled(pci);
    edtMotGen_DebugLogFilePath->setEnabled(p != 2);
    fillLevels();
    // On NWIO the level handler only sets the path edit here: showing the
    // page writes nothing into the image.
    if (p == 1) cmbMotGen_DebugLogLevelChange();
    Loading = 0;
    SetupPage::showEvent(e);  // LoadConfig
}

// Stores the controls into the image on leaving the page. SaveControls does nothing unless the
// last load put a valid area on show.
void TMotSetGenForm::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    SaveControls();
}

// Blanks the five editable controls. For each row it hands blankRows the element to colour: the
// check box itself for the first two rows, the label for the others. Clearing showsArea_ keeps the
// next hide from storing the blanks.
void TMotSetGenForm::ShowNothing() {
    const std::array<QWidget*, 5> controls = {chkMotGen_SdkShowErrorAuto, chkMotGen_ActualSpdChkEnable,
                                              csedtMotGen_ActualSpdChkInterval, cmbMotGen_DebugLogLevel,
                                              edtMotGen_DebugLogFilePath};
    const std::array<QWidget*, 5> coloured = {chkMotGen_SdkShowErrorAuto, chkMotGen_ActualSpdChkEnable,
                                              lblMotGen_ActualSpdChkInterval, lblMotGen_DebugLogLevel,
                                              lblMotGen_DebugLogFilePath};
    blankRows(controls, [&](int r) { return coloured[size_t(r)]; });
    showsArea_ = false;
}

// Fills the controls from the stored area while Loading is set, so the toggled and textChanged
// handlers write nothing. On platform 1 the three SDK rows keep what they showed; only level and
// path are loaded there.
void TMotSetGenForm::LoadConfig() {
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) {
        ShowNothing();
        return;
    }
    Loading = 1;
    if (platform() != 1) {
        chkMotGen_SdkShowErrorAuto->setChecked(c.SdkAutoErrorMessage() != 0);
        chkMotGen_ActualSpdChkEnable->setChecked(c.ActSpdCheckEnable() != 0);
        csedtMotGen_ActualSpdChkInterval->SetValue(c.ActSpdCheckInterval());
    }
    const int level = c.DebugLogLevel();
    // A stored level outside the list clears the selection, e.g. 4 on platform 1 whose list has 3
    // items. SaveControls then leaves that stored level alone because currentIndex is -1.
    cmbMotGen_DebugLogLevel->setCurrentIndex(level >= 0 && level < cmbMotGen_DebugLogLevel->count() ? level : -1);
    // The stored path is cut to MaxPathBytes bytes before decoding, so a longer stored path shows
    // shortened and is stored back shortened.
    edtMotGen_DebugLogFilePath->setText(
        QString::fromUtf8(utf8::cut(c.DebugLogFilePath(), MaxPathBytes).data(),
                          int(utf8::cut(c.DebugLogFilePath(), MaxPathBytes).size())));
    // On platform 1 the path is editable only for levels above 0, the same rule the level handler
    // keeps.
    if (platform() == 1) edtMotGen_DebugLogFilePath->setEnabled(level > 0);
    showsArea_ = true;
    RefreshColours();
    Loading = 0;
}

// Colours each of the five rows ColourEqual or ColourDiffer from one device read. Platform 1 and
// an invalid area leave the colours as they are.
void TMotSetGenForm::RefreshColours() {
    const motioncfg::ConfigCommonArea c = common();
    if (platform() == 1 || !c.valid()) return;
    const Device d = readDevice();
    auto colour = [](QWidget* w, bool equal) { SetColour(w, equal ? ColourEqual : ColourDiffer); };
    colour(chkMotGen_SdkShowErrorAuto, c.SdkAutoErrorMessage() == d.autoMessage);
    colour(chkMotGen_ActualSpdChkEnable, c.ActSpdCheckEnable() == d.enable);
    colour(lblMotGen_ActualSpdChkInterval, c.ActSpdCheckInterval() == d.interval);
    colour(lblMotGen_DebugLogLevel, c.DebugLogLevel() == d.level);
    colour(lblMotGen_DebugLogFilePath, c.DebugLogFilePath() == d.path);
}

void TMotSetGenForm::SaveControls() {
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid() || !showsArea_) return;
    if (platform() != 1) {
        c.setSdkAutoErrorMessage(chkMotGen_SdkShowErrorAuto->isChecked() ? 1 : 0);
        c.setActSpdCheckEnable(chkMotGen_ActualSpdChkEnable->isChecked() ? 1 : 0);
        // An empty spin text leaves the stored interval untouched instead of writing whatever
        // GetValue returns.
        if (!csedtMotGen_ActualSpdChkInterval->text().isEmpty())
            writeNumber(c.bytes(), motioncfg::ConfigCommonArea::ActSpdCheckIntervalField,
                        csedtMotGen_ActualSpdChkInterval->GetValue());
    }
    // A cleared list (-1) keeps the stored level.
    if (cmbMotGen_DebugLogLevel->currentIndex() >= 0) c.setDebugLogLevel(cmbMotGen_DebugLogLevel->currentIndex());
    c.setDebugLogFilePath(pathBytes());
}

// Writes the box into the area, marks the settings modified and recolours only this row. Loading
// catches the toggled signal raised by LoadConfig's setChecked.
void TMotSetGenForm::chkMotGen_SdkShowErrorAutoClick() {
    if (Loading) return;
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) return;
    c.setSdkAutoErrorMessage(chkMotGen_SdkShowErrorAuto->isChecked() ? 1 : 0);
    if (Settings) Settings->SetConfigModified();
    // Platform 1 has no device comparison, so the row keeps its colour.
    if (platform() == 1) return;
    SetColour(chkMotGen_SdkShowErrorAuto,
              c.SdkAutoErrorMessage() == readDevice().autoMessage ? ColourEqual : ColourDiffer);
}

void TMotSetGenForm::chkMotGen_ActualSpdChkEnableClick() {
    if (Loading) return;
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) return;
    c.setActSpdCheckEnable(chkMotGen_ActualSpdChkEnable->isChecked() ? 1 : 0);
    if (Settings) Settings->SetConfigModified();
    if (platform() == 1) return;
    SetColour(chkMotGen_ActualSpdChkEnable, c.ActSpdCheckEnable() == readDevice().enable ? ColourEqual : ColourDiffer);
}

void TMotSetGenForm::csedtMotGen_ActualSpdChkIntervalChange() {
    // An empty text gives no number to store.
    if (Loading || csedtMotGen_ActualSpdChkInterval->text().isEmpty()) return;
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) return;
    // Stored truncated toward zero.
    writeNumber(c.bytes(), motioncfg::ConfigCommonArea::ActSpdCheckIntervalField,
                csedtMotGen_ActualSpdChkInterval->GetValue());
    if (Settings) Settings->SetConfigModified();
    if (platform() == 1) return;
    SetColour(lblMotGen_ActualSpdChkInterval,
              c.ActSpdCheckInterval() == readDevice().interval ? ColourEqual : ColourDiffer);
}

// Enables the path edit on platform 1 before the Loading check, so both the call from showEvent
// and every user choice keep the edit in step with the level; choosing level 0, for example,
// disables it.
void TMotSetGenForm::cmbMotGen_DebugLogLevelChange() {
    const int level = cmbMotGen_DebugLogLevel->currentIndex();
    if (platform() == 1) edtMotGen_DebugLogFilePath->setEnabled(level > 0);
    // An index of -1 means no level chosen, so nothing is stored.
    if (Loading || level < 0) return;
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) return;
    c.setDebugLogLevel(level);
    if (Settings) Settings->SetConfigModified();
    if (platform() == 1) return;
    SetColour(lblMotGen_DebugLogLevel, c.DebugLogLevel() == readDevice().level ? ColourEqual : ColourDiffer);
}

// Every text change rewrites the stored path, cut by pathBytes, and compares it byte for byte with
// the device path.
void TMotSetGenForm::edtMotGen_DebugLogFilePathChange() {
    if (Loading) return;
    const motioncfg::ConfigCommonArea c = common();
    if (!c.valid()) return;
    c.setDebugLogFilePath(pathBytes());
    if (Settings) Settings->SetConfigModified();
    if (platform() == 1) return;
    SetColour(lblMotGen_DebugLogFilePath, c.DebugLogFilePath() == readDevice().path ? ColourEqual : ColourDiffer);
}

// Uses the settings form's dialog hook when one is set, else a save-mode QFileDialog with a log
// default suffix. A cancelled dialog leaves the path as it was. Setting the text raises
// textChanged, whose handler stores the path.
void TMotSetGenForm::bbtnMotGen_DebugLogBrowseClick() {
    if (Loading) return;
    const QString filter = QStringLiteral("Log file (*.log);;Text file (*.txt);;All files (*.*)");
    QString path;
    if (TSettingsForm::FileDialog()) {
        path = TSettingsForm::FileDialog()(this, QString(), filter, QStringLiteral("log"), true);
    } else {
        QFileDialog dialog(this, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("log"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
    }
    if (!path.isEmpty()) edtMotGen_DebugLogFilePath->setText(path);
}
