/*
 * Sends each device call to the library of the bound platform by a switch on the platform code:
 * the RTEX and MECHATROLINK codes have their own cases, and every other code goes to the default
 * library. Each result is returned as the library gives it.
 */
#include "PlatformCalls.h"

#include "ProcessValues.h"
#include "SelLib.h"

int AxisDoneQuery(int platform, int axis, int* done) {
    switch (platform) {
    case PlatformRtex: return CCxLib::xSxIsDone(axis, done);
    case PlatformMechatrolink: return CCcLib::cSxIsDone(axis, done);
    default: return CKrxLibBase::cmSxIsDone(axis, done);
    }
}

int MapDoneQuery(int platform, int map, int* done) {
    switch (platform) {
    case PlatformRtex: return CCxLib::xIxIsDone(map, done);
    case PlatformMechatrolink: return CCcLib::cIxIsDone(map, done);
    default: return CKrxLibBase::cmIxIsDone(map, done);
    }
}

void AxisStop(int platform, int axis, bool emergency) {
    switch (platform) {
    case PlatformRtex: emergency ? CCxLib::xSxStopEmg(axis) : CCxLib::xSxStop(axis); break;
    case PlatformMechatrolink: emergency ? CCcLib::cSxStopEmg(axis) : CCcLib::cSxStop(axis); break;
    // The default library's decelerating single-axis stop takes two more arguments, given here as
    // 0 and 0.
    default: emergency ? CKrxLibBase::cmSxStopEmg(axis) : CKrxLibBase::cmSxStop(axis, 0, 0); break;
    }
}

void MapStop(int platform, int map, bool emergency) {
    switch (platform) {
    // Every library's decelerating map stop gets the same two extra arguments, 1 and 0.
    case PlatformRtex: emergency ? CCxLib::xIxStopEmg(map) : CCxLib::xIxStop(map, 1, 0); break;
    case PlatformMechatrolink: emergency ? CCcLib::cIxStopEmg(map) : CCcLib::cIxStop(map, 1, 0); break;
    default: emergency ? CKrxLibBase::cmIxStopEmg(map) : CKrxLibBase::cmIxStop(map, 1, 0); break;
    }
}
