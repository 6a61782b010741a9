// Painting a laid-out table: its background, its cells, the rule frames round the cells,
// the bevelled outer frame and the caption.
#include <algorithm>

#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_table_rows.h"

namespace {

// Packs red into the low byte and blue into the third, so Rgb(1, 2, 3) is 0x030201. Parts are not
// masked: each must lie in 0 to 255 or it spills into its neighbour.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr TColor kTopSide = Rgb(220, 220, 220), kBottomSide = Rgb(64, 64, 64), kLeftSide = Rgb(192, 192, 192),
                 kRightSide = Rgb(128, 128, 128), kRule = Rgb(192, 192, 192);

}  // namespace

void TIpHtmlNodeTableHeaderOrCell::RenderCell(TIpHtmlVAlign3 valign) {
  TIpHtml& doc = *Owner;
  THtmlRect screen;
  if (BgColor() != kNoHtmlColor && doc.MapPageRect(PadRect, screen)) doc.Target->FillRect(screen, BgColor());
  // The content keeps the props it was laid out with (alignments included).
  (void)valign;
  TIpHtmlNodeBlock::Render(*Props);
}

// Paints back to front: table background, cells with their rules, bevelled frame, then caption, so
// a later step covers an earlier one where they overlap. The rectangles come from the layout,
// which must have run first.
void TIpHtmlNodeTABLE::Draw(TIpHtmlNodeBlock&) {
  TIpHtml& doc = *Owner;
  TIpHtmlCanvas& canvas = *doc.Target;
  THtmlRect screen;
  if (BgColor != kNoHtmlColor && doc.MapPageRect(BorderRect, screen)) canvas.FillRect(screen, BgColor);
  ForEachRow(false, [&](TIpHtmlNodeTR& row) {
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      // A cell's content stays within its rows: a cell above or below the view has
      // nothing to show (a table of many rows paints the few on screen).
      const int64_t top = int64_t{std::min(cell->PadRect.top, cell->PageRect.top)} - 1;
      // The extra pixel on both sides allows for the rule, which lies one pixel outside PadRect.
      // The sums are 64-bit because the layout clamps edges to the int32_t limits, where adding 1
      // would overflow.
      const int64_t bottom = int64_t{std::max(cell->PadRect.bottom, cell->PageRect.bottom)} + 1;
      if (bottom <= doc.PageViewRect.top || top >= doc.PageViewRect.bottom) continue;
      cell->RenderCell(cell->VAlign);
      if ((rules_ == TIpHtmlRules::hrCols || rules_ == TIpHtmlRules::hrAll) && !cell->PadRect.IsEmpty()) {
        THtmlRect frame{cell->PadRect.left - 1, cell->PadRect.top - 1, cell->PadRect.right + 1,
                        cell->PadRect.bottom + 1};
        if (doc.MapPageRect(frame, screen)) {
          THtmlPoint a = doc.MapPagePoint({frame.left, frame.top});
          canvas.FrameRect({a.x, a.y, a.x + frame.Width(), a.y + frame.Height()}, kRule);
        }
      }
    }
  });
  if (doc.MapPageRect(BorderRect, screen)) {
    THtmlPoint tl = doc.MapPagePoint({BorderRect.left, BorderRect.top});
    const int32_t L = tl.x, T = tl.y, R = L + BorderRect.Width(), B = T + BorderRect.Height();
    const int32_t n = border_;
    auto side = [&](bool wanted, THtmlPoint line_from, THtmlPoint line_to, std::initializer_list<THtmlPoint> polygon,
                    TColor colour) {
      if (!wanted) return;
      // At a width of 1 the polygon's inner and outer edges coincide, so a plain line is drawn
      // instead.
      if (n == 1) {
        canvas.Line(line_from, line_to, colour);
      } else {
        canvas.Polygon(polygon.begin(), static_cast<int>(polygon.size()), colour);
      }
    };
    using F = TIpHtmlFrameProp;
    bool box = frame_ == F::hfBox || frame_ == F::hfBorder;
    // The slanted ends mitre the corners: with n = 3, L = T = 0 and R = 100 the top side is (0,0),
    // (100,0), (98,2), (2,2).
    side(box || frame_ == F::hfAbove || frame_ == F::hfHSides, {L, T}, {R - 1, T},
         {{L, T}, {R, T}, {R - (n - 1), T + n - 1}, {L + n - 1, T + n - 1}}, kTopSide);
    side(box || frame_ == F::hfBelow || frame_ == F::hfHSides, {R - 1, B - 1}, {L, B - 1},
         {{R - 1, B - 1}, {R - (n - 1), B - n}, {L + n, B - n}, {L, B - 1}}, kBottomSide);
    side(box || frame_ == F::hfLhs || frame_ == F::hfvSides, {L, T}, {L, B - 1},
         {{L, T}, {L, B - 1}, {L + n - 1, B - n}, {L + n - 1, T + n - 1}}, kLeftSide);
    side(box || frame_ == F::hfRhs || frame_ == F::hfvSides, {R - 1, B - 1}, {R - 1, T},
         {{R - 1, B - 1}, {R - 1, T}, {R - n, T + n - 1}, {R - n, B - n}}, kRightSide);
  }
  // Kept outside the frame's visibility test, since the caption lies above or below BorderRect and
  // may show when the frame does not.
  if (FCaption != nullptr) FCaption->Render(*Props);
}
