#pragma once
// The 3D view's configuration dialog (Tfrm3dEmulatorConfig): position
// source, cube, path length, trace performance and the drawn range of the
// view's four axes.
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class TMotStatus3DForm;
class TQUENSpinEdit;

class Tfrm3dEmulatorConfig final : public QWidget {
public:
    explicit Tfrm3dEmulatorConfig(QWidget* owner);

    void FormShow();
    // False when a range text is not a number (nothing is applied then).
    bool BtnApplyClick();
    void BtnDefaultClick();
    void BtnCloseClick();
    void EditChange(int tag);

    QComboBox* Cmb3DTargetPosition;
    QCheckBox* ChkViewCube;
    TQUENSpinEdit* QUENSpinEditMaxDataNum;
    QSlider* TrackBarTracePerformance;
    // Tags 0..3 minimums X, Y, Z, U; 4..7 maximums.
    std::array<QLineEdit*, 8> Edits{};
    QCheckBox* ChkSetMinAll;
    QCheckBox* ChkSetMaxAll;
    QCheckBox* ChkViewLTC;
    QCheckBox* ChkSetGridAll;
    std::array<QCheckBox*, 4> ChkUseGrid{};
    QPushButton* BtnDefault;
    QPushButton* BtnApply;
    QPushButton* BtnClose;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The container's 3D view, null when there is none.
    static TMotStatus3DForm* view();
    bool copying_ = false;
};
