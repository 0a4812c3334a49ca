// A library's error box over a page of the program as it runs: after the box
// is answered the main window keeps painting. A native window made for a
// child control (asking it for its window id does that) breaks the painting
// of the window that holds the 3D view, so no control below the main window
// may have one.
#include "AppForms.h"
#include "MainForm.h"
#include "MasterSlaveForm.h"
#include "ModalAnswer.h"
#include "PinnedPciSdk.h"
#include "ProgramFixture.h"
#include "PlatformLibraryCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramHost.h"
#include "ProgramParts.h"
#include "QUENSpinEdit.h"
#include "StatusStripWindow.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~PaintCounter() override {
        if (w_)
            w_->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> w_;
};

// Qt's warnings while it lives.
std::vector<std::string>* warnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (warnings && type != QtDebugMsg && type != QtInfoMsg)
        warnings->push_back(text.toStdString());
    if (previousHandler)
        previousHandler(type, context, text);
}

class QtWarnings {
public:
    QtWarnings() {
        warnings = &lines;
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    ~QtWarnings() {
        qInstallMessageHandler(previousHandler);
        warnings = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    std::vector<std::string> lines;
};

class ErrorBoxTest : public axtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        ASSERT_GT(AxisCount.load(), 1);
    }
    void beforeStart() override { InstallProgramHost(*qApp); }
    void TearDown() override {
        ProgramTest::TearDown();
        RemoveProgramHost(*qApp);
    }

    // Whether the widget gets a paint event after it asks for one.
    static bool repaints(QWidget* w) {
        PaintCounter counter(w);
        w->update();
        return QTest::qWaitFor([&] { return counter.count > 0; }, 2000);
    }
};

TEST_F(ErrorBoxTest, RefusedSlaveRegistrationLeavesTheWindowPainting) {
    QtWarnings qt;
    ASSERT_NO_FATAL_FAILURE(clickMenuItem("mn_MasterSlave"));
    ASSERT_EQ(main().activeIndex(), PageMasterSlave);
    auto* page = dynamic_cast<TMasterSlaveForm*>(main().Page(PageMasterSlave));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->isVisible());

    // Max Speed -5, typed, then the register button.
    TQUENSpinEdit* speed = page->csedtMS_SlaveMaxSpd;
    QTest::mouseClick(speed, Qt::LeftButton);
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("5"));
    QTest::keyClick(speed, Qt::Key_Home);
    QTest::keyClicks(speed, QStringLiteral("-"));
    ASSERT_LT(page->SlaveMaxSpeed, 0.0) << speed->text().toStdString();
    axtest::ModalAnswer box([](QWidget* w) { axtest::PressButton(w, QStringLiteral("OK")); });
    QTest::mouseClick(page->imgMoveBtn[0], Qt::LeftButton);
    ASSERT_TRUE(box.answered());
    EXPECT_NE(box.text().indexOf(QStringLiteral("(-1201)")), -1) << box.text().toStdString();
    QApplication::processEvents();

    // No control below the main window became a native window.
    std::string native;
    for (QWidget* w = page; w && !w->isWindow(); w = w->parentWidget())
        if (w->testAttribute(Qt::WA_NativeWindow))
            native += std::string(" ") + w->metaObject()->className() + "#" + w->objectName().toStdString();
    EXPECT_TRUE(native.empty()) << "native page or container:" << native;
    int withId = 0;
    for (QWidget* w : main().findChildren<QWidget*>())
        if (!w->isWindow() && w->internalWinId() != 0)
            ++withId;
    EXPECT_EQ(withId, 0) << "controls with a window id of their own";

    // The page, the status strip and the clock paint again.
    EXPECT_TRUE(repaints(page));
    ASSERT_TRUE(AxesStatusPannelForm);
    EXPECT_TRUE(repaints(AxesStatusPannelForm->widget()));
    EXPECT_TRUE(repaints(main().lblCurrTime));
    for (const std::string& line : qt.lines)
        EXPECT_EQ(line.find("makeCurrent"), std::string::npos) << line;
}

} // namespace
