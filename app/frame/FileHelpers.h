#pragma once
// Folder, file-existence and aligned-text helpers used across the main program.
// Paths take "/" and "\" alike as separators; a relative path is relative to
// the current directory.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Creates every folder of the path that is missing, each component (the last
// one included) taken as a folder; empty components are skipped. A folder
// that cannot be made is skipped and the next ones are still tried. A path
// longer than 259 characters, or one that starts with a drive ("C:"), creates
// nothing. Always returns 0.
int MakeDirectoryPath(const char* path);

// 1 when a file or folder matches the path, else 0. Only "*" and "?" in the
// last component are wildcards.
int IsFileFound(const char* path);

// Where a text of the given size goes in r: h 0 left, 1 centre, other right;
// v 0 top, 1 centre, other bottom. r's right and bottom edges are exclusive.
QPoint AlignedTextOrigin(const QRect& r, QSize text, int h, int v);

// Draws the text aligned in r with the painter's current font, pen and brush.
void DrawAlignedText(QPainter& painter, const QRect& r, const QString& text, int h, int v);
