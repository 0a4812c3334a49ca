#pragma once
// The advanced setup page: LTC, CMP, CLR, ERC, DR, SD, STA, STP, software
// limits, servo-on logic and the pulser filter on five tabbed sub-pages.
// Each setting is one row of a field table (control, sub-page, property,
// fields, coloured element); the handlers work on rows.
#include "SetupPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TQUENSpinEdit;

class TMotSetAdvForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetAdvForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    void ShowNothing() override;

    static int CmpWidthToIndex(int width) { return motioncfg::CmpWidthToIndex(width); }
    static int CmpIndexToWidth(int index) { return motioncfg::CmpIndexToWidth(index); }

    enum Row : int {
        LtcLogic,
        Ltc2Source,
        CmpSignalType,
        CmpWidth,
        ClrSignalType,
        ClrCounters,  // the four boxes
        ErcLogic,
        ErcOnTime,
        DrLogic,
        SdEnable,
        SdLogic,
        SdMode,
        SdLatch,
        StaMode,
        StaSignalType,
        StpMode,
        SwLimitEnable,
        SwLimitNeg,
        SwLimitPos,
        SvonLogic,
        PlsrFilter,
        RowCount
    };

    QTabBar* tsMotAdv_SetupMenu;
    QStackedWidget* pnlMotAdv_SubPages;
    std::array<QWidget*, 5> SubPages{};
    std::array<QWidget*, RowCount> Controls{};
    std::array<QWidget*, RowCount> Labels{};  // null where the control colours itself
    std::array<QCheckBox*, 4> ClrCounterBoxes{};
    QPushButton* bbtnMotAdv_LtcLogicApply;
    QPushButton* btnMotAdv_ClrSignalTypeApply;
    QPushButton* bbtnMotAdv_DrLogicApply;
    QPushButton* bbtnMotAdv_SdLogicApply;
    QPushButton* btnMotAdv_StaSignalTypeApply;
    QPushButton* bbtnMotAdv_SvonLogicApply;
    QPushButton* bbtnMotAdv_ErcOutputTest;

    QComboBox* list(Row row) const;
    TQUENSpinEdit* number(Row row) const;
    QCheckBox* box(Row row) const;
    // The element a row colours (for the counters: box 0).
    QWidget* colourElement(Row row) const { return Labels[size_t(row)] ? Labels[size_t(row)] : Controls[size_t(row)]; }

public slots:
    void changed(int row);
    void tsMotAdv_SetupMenuChange(int tab);
    void bbtnMotAdv_LtcLogicApplyClick();
    void btnMotAdv_ClrSignalTypeApplyClick();
    void bbtnMotAdv_DrLogicApplyClick();
    void bbtnMotAdv_SdLogicApplyClick();
    void btnMotAdv_StaSignalTypeApplyClick();
    void bbtnMotAdv_SvonLogicApplyClick();
    void bbtnMotAdv_ErcOutputTestClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    const motioncfg::Field* fieldOf(Row row) const;
    void colourRow(Row row, const double* softLimit = nullptr);
    void applyLogic(Row row, int property);
    void readSoftLimit(int axis, double out[3]) const;
};
