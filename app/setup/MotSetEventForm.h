#pragma once
// The event setup page (PCI): which motion events of an axis raise an
// interrupt of the PCI board SDK, one box per bit of EventMask.
#include "SetupPage.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

class TMotSetEventForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetEventForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    void ShowNothing() override;

    static constexpr int BoxCount = 15;
    // The bit of each box (its Tag).
    static constexpr std::array<int, BoxCount> BoxBits = {0, 1, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18};

    QGroupBox* grpMotEvent_InterruptMaskSelect;
    std::array<QCheckBox*, BoxCount> Boxes{};
    QPushButton* btnMotEvent_MaskSelectAll;
    QPushButton* btnMotEvent_MaskUnselectAll;
    QPushButton* bbtnMotEvent_MaskApply;

public slots:
    void chkMotEvent_MaskClick(QCheckBox* box);
    // tag 1 checks every box, 0 clears them; each box runs its handler.
    void btnMotEvent_MaskSelectAllClick(int tag);
    void bbtnMotEvent_MaskApplyClick();

private:
    // The axis's EventMask; 0 where the bound platform keeps none (only the
    // PCI records do).
    int storedMask(int axis) const;
    void colourAgainstDevice();
};
