// dot_scroller.cpp - the steps the two dot scrollers share: feed, shift and draw the path's dots.
#include <cmath>
#include <vector>

#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"

namespace {

constexpr int PointsPerColumn = 32;
constexpr int ColumnsPerCharacter = 26;  // glyph columns 0..25 are shown, 26..31 never
constexpr int GlyphRowOf(int code) { return code - 32; }

}  // namespace

// The last path column starts at N - 32 and the shift reads index N, just past the path,
// so a usable path has at least one column and leaves index N inside PathPoints.
int PathIsUsable() {
    return PathPointCount >= PointsPerColumn && PathPointCount <= PathPointCapacity - 1;
}

// The column offset is raised before it is used, so a text's first pass feeds glyph
// column 1; position 0 and position 1 both name the first character (Substring starts at
// 1 at the latest), so the first character is fed as columns 1..25 and then 0..25 again.
int FeedScrollColumn(const std::string &text, int32_t *position, int32_t *columnOffset) {
    int wrapped = 0;
    *columnOffset += PointsPerColumn;
    if (*columnOffset >= ColumnsPerCharacter * PointsPerColumn) {
        *columnOffset = 0;
        (*position)++;
        if (*position > StringLength(text) - 1) {
            *position = 0;
            wrapped = 1;
        }
    }
    if (!PathIsUsable()) return wrapped;

    int g = GlyphRowOf(CharCode(Substring(text, *position, 1)));
    int n = PathPointCount;
    // Pixel row 32 - m of the glyph column goes to point k = m: the glyph's bottom at the
    // inner end of the column. A character outside the glyph rows feeds an empty column.
    for (int m = 0; m <= 30; m += 2) {
        int cell = 0;
        if (g >= 0 && g < GlyphRowCount) cell = GlyphCells[g][*columnOffset + m];
        PathPoints[n - PointsPerColumn + m].z = (float)cell;
    }
    return wrapped;
}

// Every dot value moves one column (32 points) toward index 0. The last copy reads index
// N, which nothing writes, so the last column's k = 0 point empties while the rest of the
// column just fed stays: that column shows twice, the second time without its innermost dot.
void ShiftPathDots() {
    if (!PathIsUsable()) return;
    int last = PathPointCount - PointsPerColumn;
    for (int m = 0; m <= last; m += 2) {
        PathPoints[m].z = PathPoints[m + PointsPerColumn].z;
    }
}

// The corners are gathered first and drawn in one run, in path order.
void DrawPathDots(int quad, int addX, int addY, int maxX, int maxY, int moveX, int moveY,
                  int alpha) {
    if (!PathIsUsable()) return;
    static std::vector<int32_t> corners;
    corners.clear();
    for (int m = 0; m <= PathPointCount - 2; m += 2) {
        if (PathPoints[m].z == 0.0f) continue;
        int sx = (int)std::nearbyint(PathPoints[m].x + (float)addX);
        int sy = (int)std::nearbyint(PathPoints[m].y + (float)addY);
        if (sx < 0) sx = 0;
        if (sx > maxX) sx = maxX;
        if (sy < 0) sy = 0;
        if (sy > maxY) sy = maxY;
        corners.push_back(sx + moveX);
        corners.push_back(sy + moveY);
    }
    DrawQuadsAt(quad, corners.data(), (int)(corners.size() / 2), alpha);
}
