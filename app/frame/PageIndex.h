#pragma once
// The sheets of the main page control. Menu items, toolbar images and
// work-menu tiles carry these numbers in their Tag; the move-flag column of
// a motion page is its PageIndex.
#include <array>

enum PageIndex : int {
    PageStartup = 0,
    PageWorkMenu = 1,
    PageDeviceInfo = 2,
    PageSettings = 3,
    PageHomeReturn = 4,
    PageP2P = 5,
    PageLinear = 6,
    PageCircular = 7,
    PageMasterSlave = 8,
    PagePositionCompare = 9,
    PageManualPulsar = 10,
    PageExternalSwitch = 11,
    PageListedMotion = 12,
    PageHelical = 13,
    PageSpline = 14,
    PageSheetCount = 15,
};

// Pages made on first use and kept in WorkPages: 3 to 14.
inline constexpr int FirstWorkPage = PageSettings;
inline constexpr int LastWorkPage = PageSpline;
inline constexpr int WorkPageCount = LastWorkPage - FirstWorkPage + 1;

constexpr bool IsWorkPage(int index) { return index >= FirstWorkPage && index <= LastWorkPage; }

// Whether a platform (0 PCI, 1 NWIO, 2 RTEX, 3 MECHATROLINK-III) offers a
// page: position compare, external switch and listed motion run on the PCI
// boards alone. A page not offered opens by no path.
constexpr bool PlatformOffersPage(int platform, int index) {
    return platform == 0 || (index != PagePositionCompare && index != PageExternalSwitch && index != PageListedMotion);
}

struct PageSheetInfo {
    const char* sheet;          // tab sheet object name
    const char* form;           // class of the page form
    const char* designCaption;  // caption until the language is applied
};

inline constexpr std::array<PageSheetInfo, PageSheetCount> PageSheets{{
    {"tabStartup", "", "시작"},
    {"tabWorkMenu", "TWorkMenuForm", "Action Menu"},
    {"tabMonitoring", "TMonitoringForm", "Device Info"},
    {"tabSettings", "TSettingsForm", "Motion Config"},
    {"tabHomeReturn", "TReturnToHomeForm", "원점 복귀 작업"},
    {"tabP2P", "TP2PForm", "P2P 작업"},
    {"tabIxLinear", "TLinearInterpolationForm", "직선 보간 작업"},
    {"tabIxArc", "TCircularInterpolationForm", "원호 보간 작업"},
    {"tabMasterSlave", "TMasterSlaveForm", "Master&&Slave 작업"},
    {"tabCMP", "TPositionCompareForm", "위치 비교 출력 (CMP)"},
    {"tabManualPulsar", "TManualPulsarForm", "Manual Pulsar (PA/PB)"},
    {"tabExternalSwitch", "TExternalSwitchForm", "외부 스위치 이송"},
    {"tabListedMotion", "TListedMotionForm", "리스트 모션"},
    {"tabHelical", "THelicalInterpolationForm", "헬리컬 보간"},
    {"tabSpline", "TSplineInterpolationForm", "스플라인 보간"},
}};
