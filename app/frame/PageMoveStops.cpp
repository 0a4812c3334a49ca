/*
 * Lists the axes that are moving and stops the pages whose move flags are set, for the platform
 * switch and the close. Move-flag rows are axis indices, or on NWIO the node ids read from the
 * node table in work data block 1. A flag's column is the page's PageIndex, so a set flag leads
 * straight to form.Page of that number. A page flagged in several rows is asked to stop once per
 * row, each time with its own stop kind.
 */
#include "PageMoveStops.h"

#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"

#include <vector>

QString MovingAxesText() {
    QString text = QStringLiteral("Axis ");
    bool any = false;
    // Bounded by both AxisCount and AxisTableSize, so a count larger than the table never indexes
    // past it.
    for (int n = 0; n < AxisCount.load() && n < AxisTableSize; ++n)
        if (AxisStatusSnapshot.MotionState[n].load(std::memory_order_relaxed) != 0 ||
            AxisInUse[n].load(std::memory_order_relaxed) != 0) {
            text += QString::number(n) + QStringLiteral(", ");
            any = true;
        }
    if (!any)
        return {};
    // Each axis adds a trailing ", " that is cut off at the end: axes 0 and 3 give "Axis 0, 3, ",
    // which becomes "Axis 0, 3".
    text.chop(2);
    return text;
}

void StopFlaggedPageMoves(TMainForm& form, PageStopColumns which) {
    static const int fourToSeven[] = {MoveHomeReturn, MovePointToPoint, MoveLinear, MoveCircular};
    static const int all[] = {MoveHomeReturn, MovePointToPoint, MoveLinear, MoveCircular, MoveHelical, MoveSpline};
    // The column list and its count are picked from the same test, so they always match: 4 columns
    // or 6.
    const int* columns = which == PageStopColumns::HomeToCircular ? fourToSeven : all;
    const int columnCount = which == PageStopColumns::HomeToCircular ? 4 : 6;

    const int platform = DevicePlatform.load();
    std::vector<int> rows;
    // On NWIO the rows are node ids, not axis indices, and at most 253 of them are read whatever
    // the stored count says.
    if (platform == 1) {
        ByteView block = WorkDataBlock(1);
        const int nodes = block.i32(workdata::NodeCountOffset);
        for (int k = 0; k < nodes && k < 253; ++k)
            rows.push_back(block.i32(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(k)));
    } else {
        for (int n = 0; n < AxisCount.load() && n < AxisTableSize; ++n)
            rows.push_back(n);
    }
    for (int row : rows)
        for (int c = 0; c < columnCount; ++c)
            if (MoveFlag(platform, row, columns[c]))
                if (WorkPage* page = form.Page(columns[c]))
                    page->Stop(page->frameStopKind());
}

// Only columns 4 to 7 are checked; the helical and spline pages are never stopped by this
// function.
void StopFlaggedPageMovesOfRow(TMainForm& form, int row) {
    static const int columns[] = {MoveHomeReturn, MovePointToPoint, MoveLinear, MoveCircular};
    const int platform = DevicePlatform.load();
    for (int c : columns)
        if (MoveFlag(platform, row, c))
            if (WorkPage* page = form.Page(c))
                page->Stop(page->frameStopKind());
}

// Goes through pages 3 to 14 in index order and skips the ones not created. It blocks on each page
// in turn.
void WaitPagesIdle(TMainForm& form) {
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        if (WorkPage* page = form.Page(i))
            page->WaitUntilIdle();
}
