// Every motion page under a language switch: the switch re-captions the page
// without touching what a running move locked, and no caption keeps the text
// of the language the page had before.
#include "AxesSelForm.h"
#include "CircularInterpolationForm.h"
#include "ExternalSwitchForm.h"
#include "HelicalInterpolationForm.h"
#include "LinearInterpolationForm.h"
#include "ListedMotionForm.h"
#include "ManualPulsarForm.h"
#include "MasterSlaveForm.h"
#include "P2PForm.h"
#include "PageFixture.h"
#include "PageSections.h"
#include "PositionCompareForm.h"
#include "Prompts.h"
#include "ReturnToHomeForm.h"
#include "SplineInterpolationForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <map>

using axtest::PageTest;

namespace {

using Maker = std::unique_ptr<WorkPage> (*)(QWidget*);

// Sets the four global language flags so that exactly one is true for codes 0 to 3 (0 KOR, 1 ENG,
// 2 JPN, 3 CHN), and none for any other code, before the page itself is told to switch.
void setLanguage(WorkPage& page, int code) {
    LanguageKOR = code == 0;
    LanguageENG = code == 1;
    LanguageJPN = code == 2;
    LanguageCHN = code == 3;
    page.SetLanguage(code);
}

// Every caption the page shows, by control: texts of labels, buttons and
// group boxes, tab texts, combo items and the items of the page's menus.
std::map<QString, QString> captions(QWidget* page) {
    std::map<QString, QString> out;
    // Builds a key from the object's name with the name of each named ancestor in front, joined by
    // "/"; unnamed ancestors are skipped. For example, label "lblA" in group "grp" under an
    // unnamed frame inside "Page" gives "Page/grp/lblA". Two controls with the same key share one
    // entry, and the later loop's text wins.
    auto key = [](const QObject* o, const QString& part) {
        QString path = o->objectName();
        for (const QObject* p = o->parent(); p; p = p->parent())
            if (!p->objectName().isEmpty())
                path = p->objectName() + "/" + path;
        return path + part;
    };
    // Labels that show a pixmap are left out, since they carry an image rather than a caption.
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->pixmap().isNull())
            out[key(l, "")] = l->text();
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        out[key(b, "")] = b->text();
    for (QGroupBox* g : page->findChildren<QGroupBox*>())
        out[key(g, "")] = g->title();
    // Tabs and combo items are keyed by their index, such as "#tab0" or "#item2", so a control
    // with several captions yields one entry per caption.
    for (QTabWidget* t : page->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            out[key(t, QStringLiteral("#tab%1").arg(i))] = t->tabText(i);
    for (QComboBox* c : page->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            out[key(c, QStringLiteral("#item%1").arg(i))] = c->itemText(i);
    // Menu actions are keyed by the action's object name, so two unnamed actions of one menu
    // collide on "menu#".
    for (QMenu* m : page->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            out[key(m, "#" + a->objectName())] = a->text();
    return out;
}

// The enabled state of every control of the page, in creation order.
// The tab bars' own scroll buttons follow their captions and are left out.
QList<QWidget*> controls(QWidget* page) {
    // Returns the widgets from findChildren, minus those whose parent is a QTabBar. enabledStates
    // and changed both take their list from here, so they compare the same widgets position by
    // position.
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (!qobject_cast<QTabBar*>(w->parentWidget()))
            out << w;
    return out;
}

std::vector<bool> enabledStates(QWidget* page) {
    std::vector<bool> out;
    for (QWidget* w : controls(page))
        out.push_back(w->isEnabled());
    return out;
}

// The controls whose enabled state is not the one recorded.
std::string changed(QWidget* page, const std::vector<bool>& before) {
    std::string out;
    const QList<QWidget*> all = controls(page);
    // Only positions present in both lists are compared, so a widget added after the recording is
    // not checked. Each difference is reported as the name and its new state, such as "btnGo
    // disabled ".
    for (qsizetype i = 0; i < all.size() && size_t(i) < before.size(); ++i)
        if (all[i]->isEnabled() != before[size_t(i)])
            out += all[i]->objectName().toStdString() + (all[i]->isEnabled() ? " enabled " : " disabled ");
    return out;
}

// One page under test: name labels failure messages, make builds a fresh page, and states holds
// the setups to apply.
struct PageCase {
    const char* name;
    Maker make;
    // States the page is put in before the switches; each one is checked.
    std::vector<std::function<void(QWidget*)>> states;
};

template <class Page>
std::function<void(QWidget*)> as(std::function<void(Page*)> f) {
    // Casts without a check; the widget passed must really be a Page.
    return [f](QWidget* w) { f(static_cast<Page*>(w)); };
}

void pick(QComboBox* c, int index) {
    // setCurrentIndex alone does not emit activated, which Qt emits only on user choice, so it is
    // emitted by hand to reach handlers connected to it.
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// Checks a box as a click would; a box already checked stays so.
void check(QAbstractButton* b) {
    if (!b->isChecked())
        b->click();
}

// The page as opened, with no setup; every case lists it first, so state 0 in messages is the
// untouched page.
void nothing(QWidget*) {}

std::vector<PageCase> pageCases() {
    return {
        {"P2P",
         &MakeP2PPage,
         {&nothing, as<TP2PForm>([](TP2PForm* p) { pick(p->cmbP2P_OpMode, 1); }),
          as<TP2PForm>([](TP2PForm* p) {
              // Switches to multi-axis mode before checking select-all, so the box acts on the
              // multi-axis settings.
              p->rdoP2P_MxMode->click();
              check(p->chkP2P_ConfigSelectAll);
          }),
          as<TP2PForm>([](TP2PForm* p) {
              p->rdoP2P_MxMode->click();
              // Changes axis 0's selection and reloads the work data, so the controls show the
              // data of the new selection.
              p->SelMx->SetAxisSelected(0, 0);
              p->LoadWorkData();
          })}},
        {"HomeReturn", &MakeHomeReturnPage,
         {&nothing, as<TReturnToHomeForm>([](TReturnToHomeForm* p) { check(p->chkHome_ConfigSetAll); }),
          as<TReturnToHomeForm>([](TReturnToHomeForm* p) {
              p->Sel->SetAxisSelected(0, 0);
              p->LoadWorkData();
          })}},
        {"Linear", &MakeLinearInterpolationPage,
         {&nothing, as<TLinearInterpolationForm>([](TLinearInterpolationForm* p) {
              check(p->chkIxLinear_VectorMode);
              check(p->chkIxLinear_ConfigSelectAll);
          }),
          as<TLinearInterpolationForm>([](TLinearInterpolationForm* p) {
              p->Sel->SetAxisSelected(0, 0);
              p->LoadWorkData();
          })}},
        {"Circular", &MakeCircularInterpolationPage,
         {&nothing, as<TCircularInterpolationForm>([](TCircularInterpolationForm* p) {
              pick(p->cmbIxArc_MoveMode, 2);
              check(p->chkIxArc_IsVectorMode);
          })}},
        {"MasterSlave", &MakeMasterSlavePage, {&nothing}},
        {"PositionCompare", &MakePositionComparePage, {&nothing}},
        {"ManualPulsar", &MakeManualPulsarPage,
         {&nothing, as<TManualPulsarForm>([](TManualPulsarForm* p) { pick(p->cmbPulsar_MoveMode, 0); }),
          as<TManualPulsarForm>([](TManualPulsarForm* p) { pick(p->cmbPulsar_MoveMode, 3); })}},
        {"ExternalSwitch", &MakeExternalSwitchPage,
         {&nothing, as<TExternalSwitchForm>([](TExternalSwitchForm* p) { pick(p->cmbExSwitch_MoveMode, 1); })}},
        {"ListedMotion", &MakeListedMotionPage, {&nothing}},
        {"Helical", &MakeHelicalInterpolationPage, {&nothing}},
        {"Spline", &MakeSplineInterpolationPage, {&nothing}},
    };
}

class PageLanguageTest : public PageTest {
protected:
    // The page is closed before the base teardown runs.
    void TearDown() override {
        axtest::ClosePage(page);
        PageTest::TearDown();
    }
    // Closes the previous page and waits until it is idle before the unique_ptr is replaced, so
    // the old page is not destroyed while its worker is still busy.
    QWidget* open(Maker make) {
        if (page) {
            page->OnClose();
            page->WaitUntilIdle();
        }
        // Built without a parent; the fixture's unique_ptr owns it.
        page = make(nullptr);
        page->widget()->show();
        return page->widget();
    }
    std::unique_ptr<WorkPage> page;
};

// Platform 0 with 4 axes.
TEST_F(PageLanguageTest, NoCaptionKeepsTheLanguageThePageHadBefore) {
    bind(0, 4);
    for (const PageCase& c : pageCases()) {
        for (size_t s = 0; s < c.states.size(); ++s) {
            // Targets cover codes 0 to 2 only. For each target, the page is opened fresh from each
            // of the other two languages, so seen ends with exactly two maps.
            for (int target = 0; target < 3; ++target) {
                // The same page and state switched to the target from each other language.
                std::vector<std::map<QString, QString>> seen;
                for (int from = 0; from < 3; ++from) {
                    if (from == target)
                        continue;
                    QWidget* w = open(c.make);
                    setLanguage(*page, from);
                    c.states[s](w);
                    setLanguage(*page, target);
                    seen.push_back(captions(w));
                }
                // Each caption after the switch from the first language must equal the one after
                // the switch from the second. A caption still in a source language differs between
                // the two. For target 1, a leftover Korean text from language 0 would not match
                // the result from language 2. A control missing from seen[1] reads as an empty
                // string there.
                for (const auto& [control, text] : seen[0])
                    EXPECT_EQ(text.toStdString(), seen[1][control].toStdString())
                        << c.name << " state " << s << " language " << target << ": " << control.toStdString();
            }
        }
    }
}

TEST_F(PageLanguageTest, SwitchOrShowDuringARepeatKeepsTheLock) {
    bind(0, 4);
    struct Repeating {
        const char* name;
        Maker make;
        std::function<void(QWidget*)> prepare;
    };
    const std::vector<Repeating> repeating = {
        {"P2P", &MakeP2PPage, &nothing},
        {"P2P multi-axis", &MakeP2PPage, as<TP2PForm>([](TP2PForm* p) { p->rdoP2P_MxMode->click(); })},
        {"Linear", &MakeLinearInterpolationPage,
         as<TLinearInterpolationForm>([](TLinearInterpolationForm* p) { p->Sel->SetAxisSelected(1, 1); })},
        {"Circular", &MakeCircularInterpolationPage, &nothing},
        {"Helical", &MakeHelicalInterpolationPage, &nothing},
        {"Spline", &MakeSplineInterpolationPage, &nothing}};
    for (const auto& [name, make, prepare] : repeating) {
        QWidget* w = open(make);
        prepare(w);
        // Every page in the list is treated through the shared TMotionPageBase for its move
        // buttons, lock counter and StopMove.
        auto* base = static_cast<TMotionPageBase*>(w);
        setLanguage(*page, 1);
        base->OnMoveModeSetClick(base->smnBtnMode1);
        QCheckBox* repeat = nullptr;
        // When several checkboxes match "AutoRestart", the last one found is used.
        for (QCheckBox* b : w->findChildren<QCheckBox*>())
            if (b->objectName().contains(QLatin1String("AutoRestart")))
                repeat = b;
        ASSERT_NE(repeat, nullptr) << name;
        check(repeat);
        // The simulated PCI clock stands still: the first pass never ends.
        Prompts prompts({});
        QTest::mouseClick(base->imgMoveBtn[1], Qt::LeftButton);
        ASSERT_EQ(prompts.texts, std::vector<std::string>{}) << name;
        // A ControlsEnabled value of 0 means the running move has locked the page; locked records
        // which widgets the lock left enabled.
        ASSERT_EQ(base->ControlsEnabled.load(), 0) << name;
        const std::vector<bool> locked = enabledStates(w);
        // Goes through every other language and ends back on English. Each switch must leave both
        // the lock counter and every widget's enabled state as recorded.
        for (int code : {0, 2, 3, 1}) {
            setLanguage(*page, code);
            EXPECT_EQ(base->ControlsEnabled.load(), 0) << name;
            EXPECT_EQ(changed(w, locked), "") << name << " after language " << code;
        }
        // The main window shows the page again when its tab comes back.
        w->hide();
        // Hiding and showing the page must not undo the lock either.
        w->show();
        setLanguage(*page, 1);
        EXPECT_EQ(base->ControlsEnabled.load(), 0) << name;
        EXPECT_EQ(changed(w, locked), "") << name << " shown again";
        // Ends the repeat, so the next open's OnClose and WaitUntilIdle do not wait on a pass that
        // never finishes.
        base->StopMove(1);
    }
}

} // namespace
