/*
 * Fills the page registry. Each page index gets the factory that builds its page, and some also
 * get the function that resets that page's work data to defaults. Manual pulsar, master-slave
 * reset aside, listed motion, position compare and external switch get a factory here but no reset
 * entry.
 */
#include "RegisterPages.h"

#include "CircularInterpolationForm.h"
#include "ExternalSwitchForm.h"
#include "HelicalInterpolationForm.h"
#include "LinearInterpolationForm.h"
#include "ListedMotionForm.h"
#include "ManualPulsarForm.h"
#include "MasterSlaveForm.h"
#include "P2PForm.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PositionCompareForm.h"
#include "ReturnToHomeForm.h"
#include "SplineInterpolationForm.h"
#include "WorkPageRegistry.h"

// Every line is a plain assignment into the registry's tables, so calling this again only rewrites
// the same pointers.
void RegisterPages() {
    WorkPageRegistry& r = PageRegistry();
    r.pages[PageP2P] = &MakeP2PPage;
    r.pageReset[PageP2P] = &ResetP2PWorkData;
    r.pages[PageHomeReturn] = &MakeHomeReturnPage;
    r.pageReset[PageHomeReturn] = &ResetHomeReturnWorkData;
    r.pages[PageManualPulsar] = &MakeManualPulsarPage;
    r.pages[PageMasterSlave] = &MakeMasterSlavePage;
    r.pages[PageListedMotion] = &MakeListedMotionPage;
    r.pageReset[PageMasterSlave] = &ResetMasterSlaveWorkData;
    // No pageReset entry is assigned for position compare, so this function gives it a factory
    // only.
    r.pages[PagePositionCompare] = &MakePositionComparePage;
    r.pages[PageLinear] = &MakeLinearInterpolationPage;
    r.pageReset[PageLinear] = &ResetLinearInterpolationWorkData;
    r.pages[PageCircular] = &MakeCircularInterpolationPage;
    r.pageReset[PageCircular] = &ResetCircularInterpolationWorkData;
    r.pages[PageHelical] = &MakeHelicalInterpolationPage;
    r.pageReset[PageHelical] = &ResetHelicalInterpolationWorkData;
    r.pages[PageExternalSwitch] = &MakeExternalSwitchPage;
    r.pages[PageSpline] = &MakeSplineInterpolationPage;
    r.pageReset[PageSpline] = &ResetSplineInterpolationWorkData;
}
