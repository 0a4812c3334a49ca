/*
 * Reads compare-point text files into numbers and runs the position compare page, which arms a
 * device's compare trigger on one axis. PointFileLines turns a file's bytes into lines, and
 * ParsePointLine turns each line into a value plus the text the list shows; at Start each list
 * item is parsed again to build the table. The form's handlers keep the chosen axis, trigger mode
 * and counter source in members. On PCI and NWIO they also store them in the work-data block
 * through axisField and axisChoiceField; on other platforms those views are empty. The axis must
 * be set before mode or source is stored, because both are written into CompareAxis's record.
 * Voluntary tables stay per axis in VoluntaryPoints, tableLive_ marks those still running, and
 * OnClose stops them.
 */
#include "PositionCompareForm.h"

#include "DataPaths.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabWidget>

#include <cinttypes>
#include <cstdlib>
#include <limits>

// --- point files ----------------------------------------------------------------------

ComparePoint ParsePointLine(std::string_view line) {
    // Leading blanks are skipped, and a '-' counts as the sign only at the first non-blank
    // character. After that, any character that is neither a digit nor the first '.' is ignored:
    // "1,000" reads 1000, and "1.2.3" reads whole 1 with fraction "23".
    ComparePoint p;
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const bool negative = i < line.size() && line[i] == '-';
    // The magnitude a signed 64-bit value of this sign can take.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t whole = 0;
    bool inFraction = false;
    std::string fraction;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            // Fraction digits have no limit; they are only kept as text until strtod reads them.
            if (inFraction) {
                fraction += c;
                continue;
            }
            const uint64_t digit = uint64_t(c - '0');
            // This is the same test as whole * 10 + digit > limit, done without overflowing.
            // Positive, whole 922337203685477580: digit 7 gives (limit - 7) / 10 =
            // 922337203685477580, which passes and yields the maximum, while digit 8 gives ...579
            // and is refused. A negative sign accepts digit 8 there.
            if (whole > (limit - digit) / 10) {
                p.ok = false;  // beyond the signed 64-bit range
                return p;
            }
            whole = whole * 10 + digit;
        }
    }
    // Trailing zeros go, so "2.50" keeps fraction "5" and "3.000" ends with an empty fraction and
    // takes the integer path with text "3".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Negated as unsigned: the smallest value has no positive counterpart.
    const int64_t signedWhole = int64_t(negative ? 0 - whole : whole);
    // Integer path: the text is the exact decimal integer. The double may round magnitudes above
    // 2^53. A line with no digits, such as an empty one, arrives here with whole 0 and gives 0.
    if (fraction.empty()) {
        p.value = double(signedWhole);
        p.text = QString::fromLatin1(QByteArray::number(qint64(signedWhole)));
        return p;
    }
    // The number is rebuilt from the parsed pieces, so " -12.340" becomes "-12.34" and "-0.5"
    // keeps its sign even though whole is 0.
    const std::string number = (negative ? "-" : "") + std::to_string(whole) + "." + fraction;
    p.value = std::strtod(number.c_str(), nullptr);  // digits and "." only: the same in every locale
    // The shown text holds at most 15 significant digits. Start parses this text again, so digits
    // beyond those never reach the table.
    p.text = QString::number(p.value, 'g', 15);
    return p;
}

// A UTF-8 byte-order mark is dropped. A UTF-16 mark picks the decoder: FF FE is little-endian, FE
// FF big-endian. Anything else is read as UTF-8.
std::vector<std::string> PointFileLines(std::string_view bytes) {
    QString text;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        text = QString::fromUtf8(bytes.data() + 3, qsizetype(bytes.size() - 3));
    } else if (bytes.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        QStringDecoder decode(u[0] == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decode(QByteArrayView(bytes.data() + 2, qsizetype(bytes.size() - 2)));
    } else {
        text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    std::vector<std::string> lines;
    QString current;
    // open is set while characters have gathered since the last break. So "a\n" gives one line,
    // "a\n\nb" gives "a", "" and "b", and a final line without a break is still kept.
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(current.toStdString());
            current.clear();
            open = false;
            // A CR LF pair ends one line; a lone CR or a lone LF each end a line too.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current.toStdString());
    return lines;
}

// --- page ----------------------------------------------------------------------------

using namespace pagecontrols;

namespace {

// This helper hides pagecontrols::combo, hence the qualified call. Its tag is read back as the
// "Tag" property in the method handlers, and index -1 leaves nothing selected.
QComboBox* combo(QWidget* parent, const char* name, int tag, QRect r, const QStringList& items, int index) {
    QComboBox* c = tagged(pagecontrols::combo(parent, name, r, items), tag);
    c->setCurrentIndex(index);
    return c;
}

TQUENSpinEdit* spin(QWidget* parent, const char* name, QRect r, int precision, double value) {
    return spinEdit(parent, name, r, -1, -1, precision, value);
}

// The tag is the trigger mode 0 to 2 that the click handler receives through the "Tag" property.
QRadioButton* radio(QWidget* parent, const char* name, const char* text, int tag, QRect r) {
    auto* b = tagged(new QRadioButton(QString::fromUtf8(text), parent), tag);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

// Only on these two platforms do the page's choices live in the work-data block and the MIO
// properties get queried or set.
bool keepsData(int platform) { return platform == PlatformPci || platform == PlatformNwio; }

// Language codes 0 and 2 have their own counter lists; every other code gets the English one.
QStringList sourceItems(int code) {
    switch (code) {
    case 0:
        return {QString::fromUtf8("0: 커맨드 카운터 ( Command Counter )"),
                QString::fromUtf8("1: 피드백 카운터 ( Feedback Counter )"),
                QString::fromUtf8("2:  편 차 카운터 ( Deviation Counter )"),
                QString::fromUtf8("3:  범 용 카운터 ( General Counter )")};
    case 2:
        return {QString::fromUtf8("0: コマンド カウンタ- ( Command Counter )"),
                QString::fromUtf8("1: フィ-ドバック カウンタ- ( Feedback Counter )"),
                QString::fromUtf8("2:  偏 差  カウンタ- ( Deviation Counter )"),
                QString::fromUtf8("3:  汎 用  カウンタ? ( General Counter )")};
    default:
        return {QStringLiteral("0: Command Counter"), QStringLiteral("1: Feedback Counter"),
                QStringLiteral("2: Deviation Counter"), QStringLiteral("3: General Counter")};
    }
}

} // namespace

// The controls are built here, so every widget member exists before FormShow or SetLanguage runs.
TPositionCompareForm::TPositionCompareForm(QWidget* owner) : TMotionPageBase(PagePositionCompare, owner) {
    setObjectName(QStringLiteral("TPositionCompareForm"));
    buildControls();
}

// All widgets are created before any signal is connected, because the handlers touch widgets
// across every tab.
void TPositionCompareForm::buildControls() {
    Label2 = title(this, "Label2", "위치 비교 출력");
    Label19 = subTitle(this, 0, "Label19", "축 선택 및 위치 비교 출력 모드 설정", {6, 28, 376, 21});
    lblCMP_SelectAxis = label(this, "lblCMP_SelectAxis", "CMP 축 선택", {10, 56, 130, 18});
    // The axis list starts empty; InitAxisList fills it and picks the axis.
    cmbCMP_SelectAxis = combo(this, "cmbCMP_SelectAxis", 0, {150, 54, 200, 22}, {}, -1);
    lblCMP_CmpSource = label(this, "lblCMP_CmpSource", "비교 대상 카운터", {10, 82, 360, 18});
    // The counters' items are long in every language: the list has a row of its own.
    cmbCMP_CmpSource = combo(this, "cmbCMP_CmpSource", 0, {10, 102, 370, 22},
                             {QString::fromUtf8(" 0: 커맨드 카운터 ( Command Counter )"),
                              QString::fromUtf8(" 1: 피드백 카운터 ( Feedback Counter )"),
                              QString::fromUtf8(" 2:  편 차   카운터 ( Deviation Counter )"),
                              QString::fromUtf8(" 3:  범 용   카운터 ( General Counter )")},
                             0);
    lblCMP_OutputMode = label(this, "lblCMP_OutputMode", "트리거 모드", {10, 132, 130, 18});
    rdoCMP_OnePoint = radio(this, "rdoCMP_OnePoint", "One Point Trigger", 0, {150, 130, 226, 20});
    rdoCMP_RegularPoint = radio(this, "rdoCMP_RegularPoint", "Regular Interval Point", 1, {150, 150, 226, 20});
    rdoCMP_VoluntaryPoint = radio(this, "rdoCMP_VoluntaryPoint", "Voluntary Interval Point", 2, {150, 170, 226, 20});
    Label18 = subTitle(this, 1, "Label18", "위치 비교 출력 환경 설정", {6, 194, 376, 21});

    // Tabs 0 to 2 follow trigger modes 0 to 2, which the radio and tab handlers rely on. Tab 3
    // holds the extra settings and only shows in expert mode.
    pgcCMP_Settings = BuildSettingsTabs("pgcCMP_Settings", {6, 218, 376, 306}, true,
                                        {{&tabCMP_OnePoint, "tabCMP_OnePoint", "One Point Trigger"},
                                         {&tabCMP_RegularPoint, "tabCMP_RegularPoint", "Regular Interval Point"},
                                         {&tabCMP_VoluntaryPoint, "tabCMP_VoluntaryPoint", "Voluntary Interval Point"},
                                         {&tabCMP_ExConfig, "tabCMP_ExConfig", "기타 환경 설정"}});

    const QStringList oneMethods = {QStringLiteral(" 0: Disable comparator"),
                                    QStringLiteral(" 1: CMP == COUNTER ( no direction )"),
                                    QStringLiteral(" 2: CMP == COUNTER ( while counting up )"),
                                    QStringLiteral(" 3: CMP == COUNTER ( while counting down )"),
                                    QStringLiteral(" 4: CMP > COUNTER"), QStringLiteral(" 5: CMP < COUNTER")};
    const QStringList contMethods = {QStringLiteral(" 0: Disable comparator"),
                                     QStringLiteral(" 1: CMP == COUNTER (no direction )"),
                                     QStringLiteral(" 2: CMP == COUNTER ( while counting up )"),
                                     QStringLiteral(" 3: CMP == COUNTER ( while counting down )")};
    // The conditions' lists, as long as their items, lie under their captions.
    lblCMP_OnePointMethod = label(tabCMP_OnePoint, "lblCMP_OnePointMethod", "CMP 출력 조건", {8, 8, 300, 18});
    // Index 1 starts on "CMP == COUNTER ( no direction )"; the continuous tabs do the same.
    cmbCMP_OnePointMethod = combo(tabCMP_OnePoint, "cmbCMP_OnePointMethod", 0, {8, 28, 356, 22}, oneMethods, 1);
    lblCMP_OnePointData = label(tabCMP_OnePoint, "lblCMP_OnePointData", "비교 위치", {8, 60, 130, 18});
    csedtCMP_OnePointData = spin(tabCMP_OnePoint, "csedtCMP_OnePointData", {150, 58, 150, 22}, 3, 1000);

    QWidget* t1 = tabCMP_RegularPoint;
    lblCMP_RegularPointMethod = label(t1, "lblCMP_RegularPointMethod", "CMP 출력 조건", {8, 8, 300, 18});
    cmbCMP_RegularPointMethod = combo(t1, "cmbCMP_RegularPointMethod", 1, {8, 28, 356, 22}, contMethods, 1);
    lblCMP_RegularPointStartData = label(t1, "lblCMP_RegularPointStartData", "시작 위치", {8, 60, 130, 18});
    csedtCMP_RegularPointStartData = spin(t1, "csedtCMP_RegularPointStartData", {150, 58, 150, 22}, 3, 1000);
    lblCMP_RegularPointInterval = label(t1, "lblCMP_RegularPointInterval", "비교 위치 간격", {8, 88, 130, 18});
    csedtCMP_RegularPointInterval = spin(t1, "csedtCMP_RegularPointInterval", {150, 86, 150, 22}, 3, 1000);
    lblCMP_RegularPointNumData = label(t1, "lblCMP_RegularPointNumData", "비교 위치 개수", {8, 116, 130, 18});
    // The count has precision 0; Start truncates its value to an int.
    csedtCMP_RegularPointNumData = spin(t1, "csedtCMP_RegularPointNumData", {150, 114, 150, 22}, 0, 50);

    QWidget* t2 = tabCMP_VoluntaryPoint;
    lblCMP_VoluntaryPointMethod = label(t2, "lblCMP_VoluntaryPointMethod", "CMP 출력 조건", {8, 8, 300, 18});
    cmbCMP_VoluntaryPointMethod = combo(t2, "cmbCMP_VoluntaryPointMethod", 2, {8, 28, 356, 22}, contMethods, 1);
    lblCMP_VoluntaryPointData = label(t2, "lblCMP_VoluntaryPointData", "비교 위치", {8, 60, 130, 18});
    csedtCMP_VoluntaryPointData = spin(t2, "csedtCMP_VoluntaryPointData", {150, 58, 130, 22}, 3, 0);
    lstCMP_VoluntaryPointData = new QListWidget(t2);
    lstCMP_VoluntaryPointData->setObjectName(QStringLiteral("lstCMP_VoluntaryPointData"));
    lstCMP_VoluntaryPointData->setGeometry(8, 88, 356, 110);
    Label1 = label(t2, "Label1", "        ( 더블클릭 : 선택한 아이템 제거 )", {8, 200, 356, 18});
    // Tag 0 opens a point file, tag 1 adds the spin value to the list, tag 2 applies the extra
    // settings; onCfgBtnClickEvent routes them.
    const char* cfgStrips[] = {"BMP_BTN_18030", "BMP_BTN_7025", "BMP_BTN_7025"};
    const QSize cfgSizes[] = {{180, 30}, {70, 25}, {70, 25}};
    QWidget* cfgParents[] = {t2, t2, tabCMP_ExConfig};
    const QPoint cfgAt[] = {{8, 222}, {290, 57}, {290, 90}};
    const char* cfgTexts[] = {"비교 위치 데이터 파일", "적용", "적용"};
    for (int tag = 0; tag < 3; ++tag) {
        const QByteArray name = "imgCfgBtn" + QByteArray::number(tag);
        imgCfgBtn[tag] = pushImage(cfgParents[tag], name.constData(), tag, cfgStrips[tag], cfgSizes[tag], cfgAt[tag]);
        imgCfgBtn[tag]->OnClick = [this, tag] { onCfgBtnClickEvent(tag); };
        const QByteArray lname = "lblCfgBtn" + QByteArray::number(tag);
        // Each caption has the same rectangle as its image button and lets mouse events pass
        // through, so a click on the text still reaches the button.
        lblCfgBtn[tag] = label(cfgParents[tag], lname.constData(), cfgTexts[tag], QRect(cfgAt[tag], cfgSizes[tag]));
        lblCfgBtn[tag]->setAlignment(Qt::AlignCenter);
        lblCfgBtn[tag]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QWidget* t3 = tabCMP_ExConfig;
    lblCMP_OutputEdge = label(t3, "lblCMP_OutputEdge", "CMP 출력 방식", {8, 8, 130, 18});
    cmbCMP_OutputEdge = combo(t3, "cmbCMP_OutputEdge", 0, {150, 6, 210, 22},
                              {QStringLiteral(" 0: Active Low ( Falling Edge )"),
                               QStringLiteral(" 1: Active High ( Rising Edge )")},
                              0);
    lblCMP_PulseWidth = label(t3, "lblCMP_PulseWidth", "CMP 펄스 폭", {8, 36, 130, 18});
    cmbCMP_PulseWidth = combo(t3, "cmbCMP_PulseWidth", 0, {150, 34, 210, 22},
                              {QStringLiteral(" 0: Same as command pulse"), QStringLiteral(" 1: 1.5 us"),
                               QStringLiteral(" 2: 15 us"), QStringLiteral(" 3: 30 us"), QStringLiteral(" 4: 150 us"),
                               QStringLiteral(" 5: 450 us"), QStringLiteral(" 6: 900 us"),
                               QStringLiteral(" 7: 1500 us")},
                              0);
    cmbCMP_PulseWidth->setMaxVisibleItems(9);
    // Wide lists, set before they first open.
    cmbCMP_CmpSource->view()->setMinimumWidth(200);
    for (QComboBox* c : {cmbCMP_OnePointMethod, cmbCMP_RegularPointMethod, cmbCMP_VoluntaryPointMethod})
        c->view()->setMinimumWidth(280);

    Label17 = subTitle(this, 2, "Label17", "위치 비교 출력 수행", {6, 528, 376, 21});
    imgMoveBtn[0] = pushImage(this, "imgMoveBtn0", 0, "BMP_MOVE_NO", {73, 39}, {10, 556});
    imgMoveBtn[0]->OnClick = [this] { btnCMP_StartClick(); };
    imgStopBtn[0] = pushImage(this, "imgStopBtn0", 0, "BMP_STOP_BTN0", {73, 39}, {308, 556});
    imgStopBtn[0]->OnClick = [this] { btnCMP_StopClick(); };
    OpenCmpFileDialogTitle = QString::fromUtf8("연속적인 위치 비교 출력 위치 읽기");

    // activated fires only on user choices, not on setCurrentIndex, which is why InitAxisList
    // calls these handlers itself.
    connect(cmbCMP_SelectAxis, &QComboBox::activated, this, [this] { cmbCMP_SelectAxisChange(); });
    connect(cmbCMP_CmpSource, &QComboBox::activated, this, [this] { cmbCMP_CmpSourceChange(); });
    for (QRadioButton* r : {rdoCMP_OnePoint, rdoCMP_RegularPoint, rdoCMP_VoluntaryPoint})
        connect(r, &QRadioButton::clicked, this, [this, r] { rdoCMP_OutputModeClick(r->property("Tag").toInt()); });
    // Choosing a mode tab also checks the matching radio and stores the mode in the axis record.
    pgcCMP_Settings->OnChange = [this](int) { pgcCMP_SettingsChange(); };
    for (QComboBox* c : {cmbCMP_OnePointMethod, cmbCMP_RegularPointMethod, cmbCMP_VoluntaryPointMethod})
        connect(c, &QComboBox::activated, this, [this, c] { cmbCMP_CmpMethodChange(c->property("Tag").toInt()); });
    connect(cmbCMP_OutputEdge, &QComboBox::activated, this, [this] { cmbCMP_OutputEdgeChange(); });
    connect(cmbCMP_PulseWidth, &QComboBox::activated, this, [this] { cmbCMP_PulseWidthChange(); });
    connect(lstCMP_VoluntaryPointData, &QListWidget::itemDoubleClicked, this,
            [this] { lstCMP_VoluntaryPointDataDblClick(); });
    csedtCMP_OnePointData->OnChange = [this](TQUENSpinEdit*) { csedtCMP_OnePointDataChange(); };
    // These values are only read when Start is pressed, so changing them just marks the work data
    // modified.
    for (TQUENSpinEdit* e : {csedtCMP_RegularPointStartData, csedtCMP_RegularPointInterval,
                             csedtCMP_RegularPointNumData, csedtCMP_VoluntaryPointData})
        e->OnChange = [](TQUENSpinEdit*) { WorkDataModified = 1; };
    for (TQUENSpinEdit* e : {csedtCMP_OnePointData, csedtCMP_RegularPointStartData, csedtCMP_RegularPointInterval,
                             csedtCMP_RegularPointNumData, csedtCMP_VoluntaryPointData})
        WireSpinEdit(e);
}

std::unique_ptr<WorkPage> MakePositionComparePage(QWidget* owner) { return MakeWorkPage<TPositionCompareForm>(owner); }

// The axis list and the stored choices are rebuilt each time the page is shown.
void TPositionCompareForm::FormShow() { InitAxisList(AxisCount.load()); }

// The extra-settings tab shows only when expert is exactly 1.
void TPositionCompareForm::SetExpertMode(int expert) { pgcCMP_Settings->setTabVisible(3, expert == 1); }

// Returns a 4-byte view at offset in the axis's record, or an empty view on platforms other than
// PCI and NWIO.
ByteView TPositionCompareForm::axisField(int axis, size_t offset) const {
    const int platform = DevicePlatform.load();
    if (!keepsData(platform))
        return {};
    return pagesections::AxisSection(platform, axis, offset, 4);
}

ByteView TPositionCompareForm::axisChoiceField() const {
    const int platform = DevicePlatform.load();
    if (!keepsData(platform))
        return {};
    return pagesections::CommonSection(platform, cmpdata::CompareAxis, 4);
}

// The order matters: the axis is chosen and written back first, then the mode radio, then the
// source, whose handler writes into that axis's record. With count 4 and a stored 7, it falls back
// to axis 0, mode 0 and source 0. On other platforms nothing is selected, mode is 0 and source -1
// clears the counter list.
void TPositionCompareForm::InitAxisList(int axisCount) {
    (void)axisCount;  // the list follows AxisCount
    const int count = AxisCount.load();
    int mode = 0, source = -1;
    fillAxisItems(cmbCMP_SelectAxis, count, " NULL");
    if (count <= 0) {
        cmbCMP_SelectAxis->setCurrentIndex(0);
    } else if (keepsData(DevicePlatform.load())) {
        // The stored axis choice comes from the page commons and is trusted only if it is within
        // the current count.
        const int stored = axisChoiceField().i32(0);
        if (stored >= 0 && stored < count) {
            CompareAxis = stored;
            mode = axisField(stored, cmpdata::Mode).i32(0);
            source = axisField(stored, cmpdata::Source).i32(0);
        } else {
            // No stored axis here: axis 0 with the command counter.
            CompareAxis = 0;
            source = 0;
        }
        cmbCMP_SelectAxis->setCurrentIndex(CompareAxis);
    } else {
        cmbCMP_SelectAxis->setCurrentIndex(-1);
    }
    // With the list at index -1 this returns without touching CompareAxis or the block.
    cmbCMP_SelectAxisChange();
    // A stored mode outside 0 to 2 would index past the radio array, so it falls back to One
    // Point.
    if (mode < 0 || mode > 2)
        mode = 0;
    QRadioButton* radios[] = {rdoCMP_OnePoint, rdoCMP_RegularPoint, rdoCMP_VoluntaryPoint};
    radios[mode]->setChecked(true);
    // Like the source and one-point handlers below, this marks the work data modified even when it
    // only shows stored values.
    rdoCMP_OutputModeClick(mode);
    // A source outside the list clears the selection; the handler then stores nothing because
    // CompareSource is negative.
    cmbCMP_CmpSource->setCurrentIndex(source >= 0 && source < cmbCMP_CmpSource->count() ? source : -1);
    cmbCMP_CmpSourceChange();
    csedtCMP_OnePointDataChange();
    SetExpertMode(ExpertMode);
}

// With no axes or no selection nothing changes. Otherwise the choice is written to the commons and
// the extra-settings labels are compared again for the new axis.
void TPositionCompareForm::cmbCMP_SelectAxisChange() {
    if (AxisCount.load() <= 0)
        return;
    const int index = cmbCMP_SelectAxis->currentIndex();
    if (index < 0)
        return;
    CompareAxis = index;
    axisChoiceField().setI32(0, CompareAxis);
    RefreshExConfigLabels();
}

// The source is saved in the record of CompareAxis, so it lands on whichever axis was chosen last.
void TPositionCompareForm::cmbCMP_CmpSourceChange() {
    WorkDataModified = 1;
    CompareSource = cmbCMP_CmpSource->currentIndex();
    if (CompareSource >= 0)
        axisField(CompareAxis, cmpdata::Source).setI32(0, CompareSource);
}

// An out-of-range tag still marks the data modified but leaves the mode and tab as they are.
void TPositionCompareForm::rdoCMP_OutputModeClick(int tag) {
    WorkDataModified = 1;
    if (tag < 0 || tag > 2)
        return;
    TriggerMode = tag;
    pgcCMP_Settings->setCurrentIndex(tag);
}

// The extra-settings tab (3) is not a mode, so selecting it changes nothing here.
void TPositionCompareForm::pgcCMP_SettingsChange() {
    const int tab = pgcCMP_Settings->currentIndex();
    if (tab < 0 || tab > 2)
        return;
    QRadioButton* radios[] = {rdoCMP_OnePoint, rdoCMP_RegularPoint, rdoCMP_VoluntaryPoint};
    radios[tab]->setChecked(true);
    rdoCMP_OutputModeClick(tab);
    axisField(CompareAxis, cmpdata::Mode).setI32(0, tab);
}

void TPositionCompareForm::cmbCMP_CmpMethodChange(int tag) {
    WorkDataModified = 1;
    switch (tag) {
    case 0: OnePointMethod = cmbCMP_OnePointMethod->currentIndex(); break;
    case 1: RegularMethod = cmbCMP_RegularPointMethod->currentIndex(); break;
    case 2: VoluntaryMethod = cmbCMP_VoluntaryPointMethod->currentIndex(); break;
    default: break;
    }
}

// Start arms one-point mode from OnePointData, so this handler must run whenever the spin changes;
// InitAxisList calls it once to seed the value.
void TPositionCompareForm::csedtCMP_OnePointDataChange() {
    WorkDataModified = 1;
    OnePointData = csedtCMP_OnePointData->GetValue();
}

// takeItem hands the item back to the caller, hence the delete.
void TPositionCompareForm::lstCMP_VoluntaryPointDataDblClick() {
    const int row = lstCMP_VoluntaryPointData->currentRow();
    if (row >= 0)
        delete lstCMP_VoluntaryPointData->takeItem(row);
}

// Black means the device's value matches the combo's index; red means it differs.
void TPositionCompareForm::setLabelColour(QLabel* l, bool same) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, same ? Qt::black : Qt::red);
    l->setPalette(p);
}

// Off PCI and NWIO the device is not asked and value stays 0, so the label is black only for index
// 0. Index 1 turns it red.
void TPositionCompareForm::cmbCMP_OutputEdgeChange() {
    if (AxisCount.load() <= 0)
        return;
    WorkDataModified = 1;
    OutputEdge = cmbCMP_OutputEdge->currentIndex();
    int value = 0;
    if (keepsData(DevicePlatform.load()))
        CKrxLibBase::cmCfgMioProperty_Get(CompareAxis, 2, &value);
    setLabelColour(lblCMP_OutputEdge, value == OutputEdge);
}

void TPositionCompareForm::cmbCMP_PulseWidthChange() {
    if (AxisCount.load() <= 0)
        return;
    WorkDataModified = 1;
    PulseWidth = cmbCMP_PulseWidth->currentIndex();
    int value = 0;
    if (keepsData(DevicePlatform.load()))
        CKrxLibBase::cmCfgMioProperty_Get(CompareAxis, 23, &value);
    setLabelColour(lblCMP_PulseWidth, value == PulseWidth);
}

// The device is asked for CompareAxis's output edge (property 2) and pulse width (property 23). On
// other platforms both labels turn red.
void TPositionCompareForm::RefreshExConfigLabels() {
    OutputEdge = cmbCMP_OutputEdge->currentIndex();
    PulseWidth = cmbCMP_PulseWidth->currentIndex();
    if (!keepsData(DevicePlatform.load())) {
        setLabelColour(lblCMP_OutputEdge, false);
        setLabelColour(lblCMP_PulseWidth, false);
        return;
    }
    int edge = -1, width = -1;
    CKrxLibBase::cmCfgMioProperty_Get(CompareAxis, 2, &edge);
    CKrxLibBase::cmCfgMioProperty_Get(CompareAxis, 23, &width);
    setLabelColour(lblCMP_OutputEdge, edge == OutputEdge);
    setLabelColour(lblCMP_PulseWidth, width == PulseWidth);
}

// Both indexes are written as the axis's properties, then read back through the change handlers so
// the labels show whether the device took them.
void TPositionCompareForm::lblCMP_ExConfigApplyClick() {
    if (AxisCount.load() <= 0)
        return;
    if (keepsData(DevicePlatform.load())) {
        CKrxLibBase::cmCfgMioProperty_Set(CompareAxis, 2, cmbCMP_OutputEdge->currentIndex());
        CKrxLibBase::cmCfgMioProperty_Set(CompareAxis, 23, cmbCMP_PulseWidth->currentIndex());
    }
    cmbCMP_OutputEdgeChange();
    cmbCMP_PulseWidthChange();
}

void TPositionCompareForm::onCfgBtnClickEvent(int tag) {
    switch (tag) {
    case 0: btnCMP_VoluntaryPointDataFileOpenClick(); break;
    case 1: btnCMP_VoluntaryPointDataAddClick(); break;
    case 2: lblCMP_ExConfigApplyClick(); break;
    default: break;
    }
}

// The spin's displayed text is added as shown, and Start parses it again with ParsePointLine.
void TPositionCompareForm::btnCMP_VoluntaryPointDataAddClick() {
    lstCMP_VoluntaryPointData->addItem(csedtCMP_VoluntaryPointData->text());
}

// The file's points are added after the items already in the list. At the first line
// ParsePointLine refuses, a notice is shown and loading stops, keeping the lines added before it.
void TPositionCompareForm::btnCMP_VoluntaryPointDataFileOpenClick() {
    const QString start =
        QString::fromStdString(datapaths::dataFolder()) + QStringLiteral("/User Data/CMP_VoluntaryIntervalPoint.txt");
    const QString path = AskFileName(OpenCmpFileDialogTitle, start,
                                     QStringLiteral("Compare Point File ( *.txt ) (*.txt)"), false);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowNotice(path + QStringLiteral(" : ") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    for (const std::string& line : PointFileLines(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        const ComparePoint p = ParsePointLine(line);
        if (!p.ok) {
            ShowNotice(path + Lang(" : 올바른 형식이 아닙니다.", " : bad format file", " : 正しい 形式では ないです."));
            return;
        }
        lstCMP_VoluntaryPointData->addItem(p.text);
    }
}

bool TPositionCompareForm::tableHeld(int axis) const { return axis >= 0 && axis < 64 && tableLive_[size_t(axis)]; }

// Mode 0 is switched off by configuring method 0, "Disable comparator". The continuous modes stop
// their table run and the axis is no longer marked live.
void TPositionCompareForm::stopAxis(int axis, int mode) {
    if (mode == 0) {
        CPmxLib::mmCmpTrgSetConfig(axis, 0, 0);
        return;
    }
    CPmxLib::mmCmpTrgContStop(axis);
    if (axis >= 0 && axis < 64)
        tableLive_[size_t(axis)] = false;
}

void TPositionCompareForm::btnCMP_StopClick() { stopAxis(CompareAxis, TriggerMode); }

// The running compare is stopped before the new one is set up, and for the voluntary mode before
// the axis's table is cleared and refilled.
void TPositionCompareForm::btnCMP_StartClick() {
    const int axis = CompareAxis;
    // An axis's table is replaced only once its own compare has stopped.
    if (TriggerMode == 2 && tableHeld(axis))
        stopAxis(axis, 2);
    else
        btnCMP_StopClick();
    // With no counter chosen, counter 0 (Command Counter) is used.
    CompareSource = cmbCMP_CmpSource->currentIndex();
    if (CompareSource < 0)
        CompareSource = 0;
    switch (TriggerMode) {
    case 0:
        OnePointMethod = cmbCMP_OnePointMethod->currentIndex();
        CPmxLib::mmCmpTrgSetConfig(axis, CompareSource, OnePointMethod);
        // OnePointData holds the spin value saved by its change handler.
        CPmxLib::mmCmpTrgSetOneData(axis, OnePointData);
        break;
    case 1:
        RegularMethod = cmbCMP_RegularPointMethod->currentIndex();
        CPmxLib::mmCmpTrgSetConfig(axis, CompareSource, RegularMethod);
        RegularStart = csedtCMP_RegularPointStartData->GetValue();
        RegularInterval = csedtCMP_RegularPointInterval->GetValue();
        RegularCount = TruncToInt32(csedtCMP_RegularPointNumData->GetValue());
        CPmxLib::mmCmpTrgContBuildTable(axis, RegularStart, RegularInterval, RegularCount);
        CPmxLib::mmCmpTrgContStart(axis);
        break;
    case 2: {
        // VoluntaryPoints and tableLive_ are indexed by axis, so only axes 0 to 63 can run a
        // voluntary table.
        if (axis < 0 || axis >= 64)
            return;
        VoluntaryMethod = cmbCMP_VoluntaryPointMethod->currentIndex();
        CPmxLib::mmCmpTrgSetConfig(axis, CompareSource, VoluntaryMethod);
        VoluntaryCount = lstCMP_VoluntaryPointData->count();
        // The table lives in the member for this axis between starts rather than in a local, and
        // is only cleared here after that axis's compare has been stopped.
        std::vector<double>& table = VoluntaryPoints[size_t(axis)];
        table.clear();
        for (int i = 0; i < VoluntaryCount; ++i)
            table.push_back(ParsePointLine(lstCMP_VoluntaryPointData->item(i)->text().toStdString()).value);
        CPmxLib::mmCmpTrgContRegTable(axis, table.data(), VoluntaryCount);
        CPmxLib::mmCmpTrgContStart(axis);
        // Marked live so the next Start and OnClose stop this axis's table.
        tableLive_[size_t(axis)] = true;
        break;
    }
    default: break;
    }
}

// Every axis still running a voluntary table is stopped before the base class closes the page.
void TPositionCompareForm::OnClose() {
    for (int axis = 0; axis < 64; ++axis)
        if (tableLive_[size_t(axis)])
            stopAxis(axis, 2);
    TMotionPageBase::OnClose();
}

// --- captions ------------------------------------------------------------------------

void TPositionCompareForm::SetLanguage(int languageCode) {
    // Codes outside 0 to 3 leave every caption unchanged.
    if (languageCode < 0 || languageCode > 3)
        return;
    const LangPicker t = LangIn(languageCode);
    Label2->setText(t("위치 비교 출력", "Position CMP", "位置 比較 出力"));
    Label19->setText(t("축 선택 및 위치 비교 출력 모드 설정", "Select Axis/CMP output Mode",
                       "軸 選擇と 位置 比較 出力 モ-ド 設定"));
    lblCMP_SelectAxis->setText(t("CMP 축 선택", "CMP Axis Select", "CMP 軸 選擇"));
    lblCMP_CmpSource->setText(t("비교 대상 카운터", "Compared Counter", "比較 對象 カウンタ-"));
    lblCMP_OutputMode->setText(t("트리거 모드", "Trigger Mode", "トリガ- モ-ド"));
    rdoCMP_OnePoint->setText(t("단일 위치 비교", "One Point Trigger", "單一 位置 比較"));
    rdoCMP_RegularPoint->setText(t("일정 간격 비교", "Regular Point Trigger", "決まった 間隔 比較"));
    rdoCMP_VoluntaryPoint->setText(t("임의 위치 비교", "Voluntary Point Trigger", "任意 位置 比較"));
    Label18->setText(t("위치 비교 출력 환경 설정", "Position Compare Config", "位置 比較 出力 環境 設定"));
    // The English captions of the four tabs take two lines: side by side on one
    // they are wider than the page.
    pgcCMP_Settings->setTabText(0, t("단일 위치 비교", "One Point\nCompare", "單一 位置 比較"));
    for (QLabel* l : {lblCMP_OnePointMethod, lblCMP_RegularPointMethod, lblCMP_VoluntaryPointMethod})
        l->setText(t("CMP 출력 조건", "CMP Condition", "CMP 出力 調件"));
    for (QLabel* l : {lblCMP_OnePointData, lblCMP_VoluntaryPointData})
        l->setText(t("비교 위치", "Compare Position", "比較 位置"));
    pgcCMP_Settings->setTabText(1, t("일정 간격 비교", "Regular Point\nCompare", "決まった間隔比較"));
    lblCMP_RegularPointStartData->setText(t("시작 위치", "Start Position", "手始め 位置"));
    lblCMP_RegularPointInterval->setText(t("비교 위치 간격", "CMP Position Width", "比較 位置 間隔"));
    lblCMP_RegularPointNumData->setText(t("비교 위치 개수", "CMP Position Number", "比較 位置 數"));
    pgcCMP_Settings->setTabText(2, t("임의 위치 비교", "Voluntary Point\nCompare", "任意 位置 比較"));
    lblCfgBtn[1]->setText(t("적용", "Apply", "適用"));
    lblCfgBtn[2]->setText(t("적용", "Apply", "適用"));
    Label1->setText(t("        ( 더블클릭 : 선택한 아이템 제거 )", "   ( DBL_Click : Remove Selected Item )",
                      "( ダブル クリック : 選擇した アイテム 除去 )"));
    lblCfgBtn[0]->setText(t("비교 위치 데이터 파일", "Compare Position Data File", "比較 位置 デ-タ ファイル"));
    OpenCmpFileDialogTitle = t("연속적인 위치 비교 출력 위치 읽기", "Load Continuous Compare Position",
                               "連屬的な 位置 比較 出力 位置讀み取り");
    pgcCMP_Settings->setTabText(3, t("기타 환경 설정", "Extra Config", "その他 環境 設定"));
    lblCMP_OutputEdge->setText(t("CMP 출력 방식", "CMP Output Edge", "CMP 出力 方式"));
    lblCMP_PulseWidth->setText(t("CMP 펄스 폭", "CMP Pulse Width", "CMP パルス 幅"));
    Label17->setText(t("위치 비교 출력 수행", "Position Comparing", "位置 比較 出力 遂行"));
    // The counter list is refilled in the chosen language; sourceItems gives English for codes 1
    // and 3.
    RefillCombo(cmbCMP_CmpSource, sourceItems(languageCode));
    // For code 3 the page title is then replaced by the one ChineseTitle returns.
    if (languageCode == 3)
        Label2->setText(ChineseTitle("Op1PosCompare"));
}
