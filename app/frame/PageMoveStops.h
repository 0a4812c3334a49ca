#pragma once
// What the close and the platform switch share: the text naming the moving
// axes, and the stop of every page whose move flags are set.
#include <QString>

class TMainForm;

// "Axis 0, 3" for the axes below AxisCount whose MotionState or AxisInUse
// is set; empty when none moves.
QString MovingAxesText();

enum class PageStopColumns {
    HomeToCircular,        // columns 4 to 7
    HomeToCircularAndFree, // also the helical and spline columns 13 and 14
};

// Walks the move-flag rows of the bound platform (axes below AxisCount, or
// on NWIO the node ids of the node table) and, row by row, stops each
// flagged page with its own stop kind.
void StopFlaggedPageMoves(TMainForm& form, PageStopColumns columns);

// Stops, with its own stop kind, each page whose column 4 to 7 is set in
// one row of the bound platform's move flags.
void StopFlaggedPageMovesOfRow(TMainForm& form, int row);

// Returns once no worker of any created page runs.
void WaitPagesIdle(TMainForm& form);
