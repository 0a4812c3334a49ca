/*
 * Path and text helpers: a file existence check that accepts wildcards, a folder-path creator
 * built on it, and placement of text inside a rectangle. MakeDirectoryPath asks IsFileFound about
 * each prefix before calling mkdir. DrawAlignedText measures the text with the painter's font,
 * then asks AlignedTextOrigin where its top-left corner goes.
 */
#include "FileHelpers.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kMaxPathChars = 259;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// "*" any run of characters, "?" exactly one; everything else literal.
bool wildcardMatch(const char* pattern, const char* name) {
    // star remembers the last '*' and resume the name position it stood for. On a mismatch the
    // star absorbs one more character and matching restarts after it.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

} // namespace

// Always returns 0. Nothing is created for a null path, a path over 259 characters, a path with no
// parts, or a path starting with a drive such as "C:".
int MakeDirectoryPath(const char* path) {
    if (!path)
        return 0;
    const std::size_t len = std::strlen(path);
    if (len > kMaxPathChars)
        return 0;

    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= len; ++i) {
        if (i == len || isSeparator(path[i])) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (parts.empty() || parts.front().back() == ':')
        return 0;

    // A leading separator keeps the path absolute; otherwise the folders are made relative to the
    // current directory.
    std::string folder = isSeparator(path[0]) ? "/" : "";
    for (const std::string& p : parts) {
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        folder += p;
        if (!IsFileFound(folder.c_str()))
            ::mkdir(folder.c_str(), 0777);
    }
    return 0;
}

// Without wildcards in the last component, lstat decides, so a dangling symlink counts as found.
// With wildcards, the directory is scanned for a matching entry, "." and ".." included.
int IsFileFound(const char* path) {
    if (!path || !*path)
        return 0;
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';

    const std::size_t slash = p.find_last_of('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.find_first_of("*?") == std::string::npos) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0 ? 1 : 0;
    }

    // "a/b*.x" scans a, "/x*" scans /, and "x*" scans the current directory.
    const std::string dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int found = 0;
    while (dirent* e = ::readdir(d)) {
        if (wildcardMatch(name.c_str(), e->d_name)) {
            found = 1;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// For h and v, 0 means left or top, 1 means centre, and any other value means right or bottom.
// Example: a rectangle at x 10, 100 wide, with text 30 wide centres at 10+50-15=45.
QPoint AlignedTextOrigin(const QRect& r, QSize text, int h, int v) {
    const int left = r.left(), top = r.top();
    const int right = left + r.width(), bottom = top + r.height();
    int x, y;
    if (h == 0)
        x = left;
    else if (h == 1)
        x = left + (right - left) / 2 - text.width() / 2;
    else
        x = right - text.width();
    if (v == 0)
        y = top;
    else if (v == 1)
        y = top + (bottom - top) / 2 - text.height() / 2;
    else
        y = bottom - text.height();
    return {x, y};
}

void DrawAlignedText(QPainter& painter, const QRect& r, const QString& text, int h, int v) {
    const QFontMetrics fm(painter.font());
    const QSize size(fm.horizontalAdvance(text), fm.height());
    const QPoint at = AlignedTextOrigin(r, size, h, v);
    // drawText places text by its baseline, so the font's ascent is added to the top of the
    // origin.
    painter.drawText(at.x(), at.y() + fm.ascent(), text);
}
