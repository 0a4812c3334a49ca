// Repeating pages whose start the library refuses: the refusal is not shown
// as a running move. The repeat ends after the refused pass and the page and
// its axes are free again, without a prompt: the pages whose results go to
// the main window's status label show it there, the others show nothing.
#include "AxesSelForm.h"
#include "CircularInterpolationForm.h"
#include "GuiWait.h"
#include "HelicalInterpolationForm.h"
#include "LinearInterpolationForm.h"
#include "MainForm.h"
#include "PageFixture.h"
#include "Prompts.h"
#include "SelectorPlatformCalls.h"
#include "SplineInterpolationForm.h"

#include <QCheckBox>

#include <functional>

using axtest::PageTest;

namespace {

struct RefusedRepeat {
    const char* name;
    int platform;
    std::unique_ptr<WorkPage> (*make)(QWidget*);
    void (*reset)();
    QCheckBox* (*repeatBox)(QWidget*);
    std::function<void(QWidget*)> refuse;  // makes the library refuse the start
    const char* label = nullptr;  // the main window's status label after the refusal, where it says why
};

void servoOff(QWidget*) {
    for (int axis = 0; axis < 4; ++axis)
        CKrxLibBase::cmGnServoOn_Set(axis, 0);
}

std::vector<RefusedRepeat> cases() {
    return {
        {"Linear", 0, &MakeLinearInterpolationPage, &ResetLinearInterpolationWorkData,
         [](QWidget* w) -> QCheckBox* { return static_cast<TLinearInterpolationForm*>(w)->chkIxLinear_AutoRestart; },
         servoOff},
        {"Circular", 0, &MakeCircularInterpolationPage, &ResetCircularInterpolationWorkData,
         [](QWidget* w) -> QCheckBox* { return static_cast<TCircularInterpolationForm*>(w)->chkIxArc_AutoRestart; },
         servoOff, "Servo off"},
        {"Helical", 0, &MakeHelicalInterpolationPage, &ResetHelicalInterpolationWorkData,
         [](QWidget* w) -> QCheckBox* { return static_cast<THelicalInterpolationForm*>(w)->chkHelical_AutoRestart; },
         servoOff},
        {"Spline", 2, &MakeSplineInterpolationPage, &ResetSplineInterpolationWorkData,
         [](QWidget* w) -> QCheckBox* { return static_cast<TSplineInterpolationForm*>(w)->chkIxSpline_AutoRestart; },
         [](QWidget* w) {
             static_cast<TSplineInterpolationForm*>(w)->SplineStart = [](int, const double*, int, int) { return 5; };
         },
         "5"},
    };
}

class RefusedRepeatTest : public PageTest, public ::testing::WithParamInterface<RefusedRepeat> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The program's calls, which give the status label a PCI result's text.
        SetPlatformCalls(MakeSelectorPlatformCalls());
    }
    void TearDown() override {
        axtest::ClosePage(page);
        PageTest::TearDown();
        SetPlatformCalls(nullptr);
    }
    std::unique_ptr<WorkPage> page;
};

TEST_P(RefusedRepeatTest, EndsTheRepeatAndFreesThePage) {
    const RefusedRepeat& c = GetParam();
    TMainForm main;
    ASSERT_NO_FATAL_FAILURE(bind(c.platform, 4));
    c.reset();
    page = c.make(nullptr);
    QWidget* w = page->widget();
    auto* base = static_cast<TMotionPageBase*>(w);
    w->show();
    page->SetLanguage(1);
    if (auto* linear = dynamic_cast<TLinearInterpolationForm*>(w))
        linear->Sel->SetAxisSelected(1, 1);
    c.refuse(w);
    base->OnMoveModeSetClick(base->smnBtnMode1);
    if (!c.repeatBox(w)->isChecked())
        c.repeatBox(w)->click();
    Prompts p({"OK"});
    QTest::mouseClick(base->imgMoveBtn[1], Qt::LeftButton);
    // The refused pass hands the end of the run to the GUI thread.
    ASSERT_TRUE(axtest::waitForGui([base] {
        return base->Worker.RepeatRequested.load() == 0 && base->ControlsEnabled.load() == 1;
    }));
    base->Worker.WaitUntilParked();
    QTest::qWait(10);
    EXPECT_TRUE(p.texts.empty()) << p.texts.front();
    if (c.label) {
        EXPECT_EQ(main.lblAppState->text().toStdString(), c.label);
    }
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_EQ(AxisInUse[axis].load(), 0) << axis;
}

INSTANTIATE_TEST_SUITE_P(Pages, RefusedRepeatTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RefusedRepeat>& i) { return std::string(i.param.name); });

} // namespace
