/*
 * Lays out and draws a small markup language line by line. For each line DrawHTMLText lets a
 * LinePass measure the front of the remaining text; unless measuring is all that is wanted, a
 * second pass over the same text draws or hit-tests it with the height and left edge now known. A
 * pass erases what it consumed, and the loop goes on below with the rest. CallState carries links,
 * lists, alignment and rotation from line to line, whereas the font starts afresh from the
 * starting font on each line.
 */
#include "controls/html_draw.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/html_markup.h"
#include "controls/html_picture.h"
#include "framework/control.h"
#include "framework/files.h"
#include "framework/imagelist.h"
#include "framework/picture.h"
#include "framework/strings.h"

namespace {

// kHitTest is a second pass like kDraw, with the line's place known, but it paints nothing.
// kMeasure knows no bottom edge yet and so ignores the mouse.
enum class Mode { kMeasure, kHitTest, kDraw };

// Serves both as the indent per list level and as the width kept for a bullet.
constexpr int kListIndent = 12;
constexpr size_t kMaxRotationDepth = 32;

// The font a rotation replaced (its colour is the text colour, which a rotation keeps).
struct SavedFont {
  std::string name;
  int height = 0;
  TFontStyles style = 0;
  int charset = DEFAULT_CHARSET;
  int escapement = 0;
};

// What a call keeps from line to line.
struct CallState {
  // Points to a local copy in DrawHTMLText; end tags such as "/F" and "/A" take the font's
  // original settings from it.
  const TFont* start_font = nullptr;
  TColor start_brush_color = clWhite;
  TBrushStyle start_brush_style = TBrushStyle::bsSolid;
  unsigned text_flags = 0;
  int list_level = 0;
  bool in_link = false, shadow = false, subscript = false, superscript = false, hidden = false;
  bool paragraph_background = false;
  TColor paragraph_color = clNone;
  // In the saved brushes clNone stands for a clear brush, as BrushColorOrNone writes it and
  // SetBrush reads it.
  TColor paragraph_saved_brush = clNone;
  TColor font_saved_brush = clNone;
  TColor link_saved_brush = clNone;
  TAlignment alignment = TAlignment::taLeftJustify;
  // Text is drawn on the brush once the markup has set a brush colour.
  bool opaque = false;
  int escapement = 0;
  std::vector<SavedFont> fonts_before_rotation;
  int link_count = 0;
  // Links are numbered from 0 in the order of their tags; -1 means that none has been met yet.
  int current_link = -1;
  std::string href;
  int link_start_x = 0;
  int focus_start_x = 0;
  bool mouse_in_link = false;
};

// What one pass learned about its line.
struct LineInfo {
  // Without the blank that ends the line.
  int width = 0;
  int height = 0;       // text and images
  int text_height = 0;  // text only
  // Extra room above and below the text, a quarter of the text height each when such text occurs.
  int superscript = 0;
  int subscript = 0;
  // How far an image's alignment lifted the text above the line's bottom; DrawHTMLText moves the
  // mouse band up by it.
  int baseline_offset = 0;
  TAlignment alignment = TAlignment::taLeftJustify;
  bool mouse_on_link_text = false;
  bool mouse_on_link_image = false;
};

TColor BrushColorOrNone(TBrush& brush) {
  return brush.Style() == TBrushStyle::bsClear ? clNone : brush.Color();
}

// One pass over the front of the remaining text: measuring, hit-testing or drawing one
// line, and removing what the line consumed.
class LinePass {
 public:
  // `measured` is null in a measuring pass, and bottom_ and baseline_ then stay 0. The place in
  // the line is reckoned from x0_, so the second pass breaks the line where the first did, even
  // when alignment has moved it to the right.
  LinePass(THTMLCanvas& canvas, const RECT& rect, const THTMLDrawParams& params, CallState& state,
           THTMLDrawResult& result, Mode mode, int top, int left, const LineInfo* measured)
      : canvas_(canvas), rect_(rect), p_(params), s_(state), r_(result), mode_(mode), top_(top), x0_(left), x_(left) {
    line_.alignment = s_.alignment;
    if (measured) {
      // With top 100, height 16 and 4 each for superscript and subscript, the bottom is 124 and
      // the baseline 120.
      int height = measured->height + measured->superscript + measured->subscript;
      bottom_ = top_ + height;
      baseline_ = bottom_ - measured->subscript;
      sup_offset_ = measured->superscript;
      sub_offset_ = measured->subscript;
    }
  }

  LineInfo Run(std::string& text) {
    // The paragraph began on an earlier line; the line where it begins is filled by Paragraph()
    // instead.
    if (mode_ == Mode::kDraw && s_.paragraph_background) {
      RECT band{rect_.left, top_, rect_.right, bottom_};
      canvas_.FillRect(band);
    }
    bool ended = false;
    while (!text.empty() && !ended) {
      size_t end = text.find('<');
      // With word wrap a run ends after its first blank, so each word is tested for room by
      // itself: "big cat<BR>" gives "big " and then "cat". Without it a run reaches to the next
      // tag.
      if (p_.word_wrap) {
        size_t blank = text.find(' ');
        if (blank != std::string::npos && blank + 1 < end) end = blank + 1;
      }
      if (end != 0) {
        size_t length = std::min(end, text.size());
        std::string run = text.substr(0, length);
        if (!TextRun(run)) break;  // taken up by the next line
        text.erase(0, length);
        continue;
      }
      size_t close = text.find('>');
      if (close == std::string::npos) {
        text.clear();  // a tag without its ">" drops the rest
        break;
      }
      std::string tag = text.substr(1, close - 1);
      bool line_ends = false;
      // The tag is not erased, so the next line starts with it.
      if (!Tag(tag, line_ends)) break;  // the line ends before this tag
      text.erase(0, close + 1);
      ended = line_ends;
    }
    // Leaving out the closing blank lets right-aligned and centred lines line up by their visible
    // text.
    line_.width = std::max(0, x_ - x0_ - trailing_blank_);
    return line_;
  }

 private:
  int Width() const { return rect_.right - rect_.left; }
  bool Drawing() const { return mode_ == Mode::kDraw; }
  bool MouseInLine() const { return mode_ != Mode::kMeasure && p_.mouse_y >= top_ && p_.mouse_y < bottom_; }

  // Runs are drawn with DT_BOTTOM, so this edge sets their height in the line. With baseline 120
  // and offsets of 4, plain text ends at 120, superscript at 116 and subscript at 124; an image
  // aligned to top or middle lifts them further.
  int RunBottom() const {
    int bottom = baseline_;
    if (s_.superscript) bottom -= sup_offset_;
    if (s_.subscript) bottom += sub_offset_;
    return bottom - image_offset_;
  }

  // Also decides whether later text is drawn on the brush, so markup that sets a lasting
  // background has to come through here.
  void SetBrush(TColor color) {
    if (color == clNone) {
      canvas_.Brush().SetStyle(TBrushStyle::bsClear);
      s_.opaque = false;
    } else {
      canvas_.Brush().SetColor(color);
      canvas_.Brush().SetStyle(TBrushStyle::bsSolid);
      s_.opaque = true;
    }
  }

  void AddStyle(unsigned style) { canvas_.Font().SetStyle(canvas_.Font().Style() | style); }
  void RemoveStyle(unsigned style) { canvas_.Font().SetStyle(canvas_.Font().Style() & ~style); }

  // The shadow goes first so that the text lies over it. The angle is set back to 0 afterwards,
  // which keeps list bullets level inside a rotation.
  void DrawRun(const std::string& run, RECT box, unsigned flags) {
    canvas_.SetEscapement(s_.escapement);
    if (s_.shadow) {
      TColor color = canvas_.Font().Color();
      canvas_.Font().SetColor(p_.shadow_color);
      RECT shadow = box;
      ::OffsetRect(&shadow, p_.shadow_offset, p_.shadow_offset);
      canvas_.DrawText(run, shadow, flags, false);
      canvas_.Font().SetColor(color);
    }
    canvas_.DrawText(run, box, flags, s_.opaque);
    canvas_.SetEscapement(0);
  }

  // False when the run does not fit and word wrap moves it to the next line.
  bool TextRun(std::string run) {
    // Replaced after the text was split at blanks, so "10&nbsp;km" stays together as one word.
    if (run.find('&') != std::string::npos) run = StringReplace(run, "&nbsp;", " ", rfReplaceAll | rfIgnoreCase);
    SIZE extent = canvas_.TextExtent(run);
    int text_height = extent.cy;
    if (s_.subscript) line_.subscript = std::max(line_.subscript, text_height / 4);
    if (s_.superscript) line_.superscript = std::max(line_.superscript, text_height / 4);
    // Hidden text, and text after the cut, still counts for the height and goes into the stripped
    // text, but it takes no width and is not drawn.
    if (s_.hidden || cut_) {
      line_.height = std::max(line_.height, text_height);
      line_.text_height = std::max(line_.text_height, text_height);
      r_.stripped += run;
      return true;
    }
    int width = extent.cx;
    // A run must end before the right edge: in a width of 100, at 60, a run of 39 fits and one of
    // 40 does not. A run as wide as the rectangle counts as fitting, because no later line could
    // hold it either and it would never be consumed.
    bool fits = x_ - x0_ + width < Width() || width >= Width();
    if (!fits && p_.word_wrap) return false;
    line_.height = std::max(line_.height, text_height);
    line_.text_height = std::max(line_.text_height, text_height);
    r_.stripped += run;
    if (!fits) {
      // Without word wrap the line is cut at the right edge with an ellipsis.
      if (Drawing()) DrawRun(run, RECT{x_, top_, rect_.right, RunBottom()}, s_.text_flags | DT_END_ELLIPSIS);
      // The line now counts as full, and cut_ keeps the following runs from being drawn over the
      // ellipsis.
      x_ = std::max(x_, x0_ + Width());
      trailing_blank_ = 0;
      cut_ = true;
      return true;
    }
    // Without word wrap a run wider than the rectangle is cut at its edge (the flags
    // carry the ellipsis then).
    int right = p_.word_wrap ? x_ + width : std::min(x_ + width, static_cast<int>(rect_.right));
    // The inner maximum keeps the box from having a negative width when x_ is already past the
    // right edge.
    if (Drawing()) DrawRun(run, RECT{x_, top_, std::max(right, x_), RunBottom()}, s_.text_flags);
    // LinkEnd() uses mouse_in_link to report the link's rectangle, whose right end is not known
    // yet.
    if (MouseInLine() && s_.in_link && p_.mouse_x >= x_ && p_.mouse_x < x_ + width) {
      r_.anchor = s_.href;
      r_.mouse_link = s_.current_link;
      line_.mouse_on_link_text = true;
      s_.mouse_in_link = true;
    }
    x_ += width;
    // Remembered for the last run alone, so that a blank in the middle of the line still counts.
    trailing_blank_ = !run.empty() && run.back() == ' ' ? canvas_.TextExtent(" ").cx : 0;
    return true;
  }

  // False when the line ends before the tag (it stays for the next line); `line_ends`
  // when the tag ends the line after itself.
  bool Tag(const std::string& tag, bool& line_ends) {
    // The order of the tests matters, since most compare just the beginning: "/SUB" has to meet
    // "/SU" before "/S", or it would end strike-out instead. A tag that matches nothing is skipped
    // without effect.
    std::string u = UpperCase(tag);
    auto starts = [&](const char* prefix) { return StartsStr(prefix, u); };
    if (u == "B") {
      AddStyle(fsBold);
    } else if (starts("BR")) {
      r_.stripped += "\r";
      line_ends = true;
    } else if (starts("BL")) {
      // In the dark half of the blinking the text takes the background brush's colour, which hides
      // it but keeps its room.
      if (!p_.blink_phase) canvas_.Font().SetColor(s_.start_brush_color);
    } else if (starts("BO")) {
      Body(tag);
    } else if (u == "/B") {
      RemoveStyle(fsBold);
    } else if (starts("/B")) {
      canvas_.Font().SetColor(s_.start_font->Color());
    } else if (u == "I") {
      AddStyle(fsItalic);
    } else if (starts("/I")) {
      RemoveStyle(fsItalic);
    } else if (starts("IN")) {
      // Moves to a distance from the line's start, but never back: X of 40 moves a position of 10
      // to 40 and leaves one of 60 alone.
      int indent = StrToIntDef(Trim(AttributeValue(tag, "X")), 0);
      if (x_ < x0_ + indent) x_ = x0_ + indent;
    } else if (starts("IM")) {
      return Image(tag);
    } else if (u == "U") {
      AddStyle(fsUnderline);
    } else if (starts("U")) {
      // Longer tags beginning with U, such as "UL", open a list level; the bare "U" was handled
      // above.
      ++s_.list_level;
    } else if (u == "/U" || (starts("/U") && s_.list_level < 1)) {
      RemoveStyle(fsUnderline);
    } else if (starts("/U")) {
      --s_.list_level;
    } else if (starts("L")) {
      return ListItem();
    } else if (u == "S") {
      AddStyle(fsStrikeOut);
    } else if (u == "SUB") {
      s_.subscript = true;
    } else if (u == "SUP") {
      s_.superscript = true;
    } else if (starts("SH")) {
      s_.shadow = true;
    } else if (starts("/SU")) {
      s_.subscript = s_.superscript = false;
    } else if (starts("/SH")) {
      s_.shadow = false;
    } else if (starts("/S")) {
      RemoveStyle(fsStrikeOut);
    } else if (starts("Z")) {
      s_.hidden = true;
    } else if (starts("/Z")) {
      s_.hidden = false;
    } else if (starts("H")) {
      // The rule lies one pixel below the line's bottom and spans the whole rectangle, whatever
      // the alignment.
      if (Drawing()) canvas_.Line(rect_.left, bottom_ + 1, rect_.right, bottom_ + 1, clBlack);
      line_ends = true;
    } else if (starts("P")) {
      Paragraph(tag);
    } else if (starts("/P")) {
      // The alignment stays for the lines after the paragraph.
      if (Drawing()) SetBrush(s_.paragraph_saved_brush);
      s_.paragraph_background = false;
      line_ends = true;
    } else if (starts("F")) {
      Font(tag);
    } else if (starts("/F")) {
      // Name and height go back to the starting font, not to an enclosing font tag; bold, italic
      // and the other styles stay.
      canvas_.Font().SetName(s_.start_font->Name());
      canvas_.Font().SetHeight(s_.start_font->Height());
      // Selected text keeps the colours the caller gave it, and measuring needs none.
      if (!p_.selected && mode_ != Mode::kMeasure) {
        canvas_.Font().SetColor(s_.start_font->Color());
        SetBrush(s_.font_saved_brush);
      }
    } else if (starts("A")) {
      LinkStart(tag);
    } else if (starts("/A")) {
      LinkEnd();
    } else if (starts("R")) {
      Rotate(tag);
    } else if (starts("/R")) {
      EndRotation();
    }
    return true;
  }

  // A rotated copy of the current font; the font before it comes back at the rotation's end.
  void Rotate(const std::string& tag) {
    size_t a = tag.find('a');
    int angle = a == std::string::npos ? 0 : StrToIntDef(Trim(QuotedValue(tag, static_cast<int>(a) + 1)), 0);
    const TFont& font = canvas_.Font();
    // Rotations nest; past a sane depth a rotation saves nothing, so its end restores an earlier font.
    if (s_.fonts_before_rotation.size() < kMaxRotationDepth) {
      // The angle is saved with the font, so ending an inner rotation returns to the outer one's
      // angle.
      s_.fonts_before_rotation.push_back(
          SavedFont{font.Name(), font.Height(), font.Style(), font.Charset(), s_.escapement});
    }
    // Tenths of degrees: an angle of 45 becomes 450. Clamping before the multiplication keeps a
    // huge number from overflowing.
    s_.escapement = std::clamp(angle, -3600, 3600) * 10;
  }

  void EndRotation() {
    if (s_.fonts_before_rotation.empty()) return;  // no rotated font to leave
    // Refers into the vector, so the entry is removed after its last use.
    const SavedFont& saved = s_.fonts_before_rotation.back();
    canvas_.Font().SetName(saved.name);
    canvas_.Font().SetHeight(saved.height);
    canvas_.Font().SetStyle(saved.style);
    canvas_.Font().SetCharset(saved.charset);
    s_.escapement = saved.escapement;
    s_.fonts_before_rotation.pop_back();
  }

  void Paragraph(const std::string& tag) {
    bool found = false;
    std::string align = UpperCase(AttributeValue(tag, "ALIGN", &found));
    if (found) {
      if (align == "LEFT") s_.alignment = TAlignment::taLeftJustify;
      if (align == "RIGHT") s_.alignment = TAlignment::taRightJustify;
      if (align == "CENTER") s_.alignment = TAlignment::taCenter;
      // The measuring pass returns this to DrawHTMLText, so the new alignment already applies to
      // the line that holds the tag. An unknown word changes nothing.
      line_.alignment = s_.alignment;
    }
    std::string color = AttributeValue(tag, "BGCOLOR", &found);
    if (found) {
      s_.paragraph_background = true;
      s_.paragraph_color = HTMLColorValue(color);
      s_.paragraph_saved_brush = BrushColorOrNone(canvas_.Brush());
      if (Drawing()) {
        SetBrush(s_.paragraph_color);
        // Fills from this line's top to the rectangle's bottom; the line's own height is not
        // needed for that.
        RECT rest{rect_.left, top_, rect_.right, rect_.bottom};
        canvas_.FillRect(rest);
      }
    }
  }

  // Face and size are applied in all modes, because they change the widths that decide the line
  // breaks. Colours are left alone for selected text.
  void Font(const std::string& tag) {
    bool found = false;
    std::string face = AttributeValue(tag, "FACE", &found);
    if (found) canvas_.Font().SetName(face);
    // The leading blank keeps the search from finding the end of "BGCOLOR".
    std::string color = AttributeValue(tag, " COLOR", &found);
    if (found && !p_.selected) canvas_.Font().SetColor(HTMLColorValue(color));
    std::string background = AttributeValue(tag, "BGCOLOR", &found);
    if (found && Drawing() && !p_.selected) {
      s_.font_saved_brush = BrushColorOrNone(canvas_.Brush());
      SetBrush(HTMLColorValue(background));
    }
    std::string size = AttributeValue(tag, "SIZE", &found);
    // A size that is no number counts as 0.
    if (found) canvas_.Font().SetSize(std::clamp(StrToIntDef(Trim(size), 0), 0, 1000));
  }

  // Without hover_style the link decoration goes to each link, with it to the link under the mouse
  // alone. LinkStart() and LinkEnd() ask the same question while current_link is unchanged, so
  // what one sets the other takes back.
  bool HoverApplies() const {
    return (!p_.hover_style || p_.hover_link == s_.current_link) && mode_ != Mode::kMeasure;
  }

  // Takes the next link number. The measuring pass ahead of a second pass counts on a copy of the
  // state, so the second pass gives the link the same number and no link is counted twice.
  void LinkStart(const std::string& tag) {
    int index = s_.link_count;
    if (s_.link_count < INT32_MAX) ++s_.link_count;
    r_.link_count = s_.link_count;
    s_.current_link = index;
    s_.href = QuotedValue(tag);
    s_.in_link = true;
    s_.link_start_x = x_;
    s_.mouse_in_link = false;
    if (p_.focus_link == index) {
      s_.focus_start_x = x_;
      r_.focus_anchor = s_.href;
    }
    bool hovered = p_.hover_style && p_.hover_link == index;
    if (HoverApplies()) {
      AddStyle(fsUnderline);
      if (p_.hover_color != clNone) {
        s_.link_saved_brush = BrushColorOrNone(canvas_.Brush());
        SetBrush(p_.hover_color);
      }
      if (p_.hover_font_color != clNone) canvas_.Font().SetColor(p_.hover_font_color);
    }
    // Unless the text is selected, the hover font colour survives on the hovered link alone;
    // elsewhere the link colour replaces it, even if it was set just above.
    if (!p_.selected && !(hovered && p_.hover_font_color != clNone)) canvas_.Font().SetColor(p_.link_color);
  }

  void LinkEnd() {
    if (HoverApplies()) {
      RemoveStyle(fsUnderline);
      if (p_.hover_color != clNone) SetBrush(s_.link_saved_brush);
    }
    if (!p_.selected) canvas_.Font().SetColor(s_.start_font->Color());
    // The rectangle can be given only now that x_ has reached the link's end.
    if (s_.in_link && s_.mouse_in_link) {
      r_.mouse_link = s_.current_link;
      r_.mouse_link_rect = RECT{s_.link_start_x, top_, x_, bottom_};
    }
    // The frame is measured up from the line's bottom by one text height, not over the whole line,
    // which an image may have made taller; it reaches one pixel past the link on both sides.
    if (s_.in_link && p_.focus_link == s_.current_link && Drawing()) {
      int height = canvas_.TextExtent("gh").cy;
      canvas_.FocusRect(RECT{s_.focus_start_x - 1, bottom_ - height, x_ + 1, bottom_});
    }
    s_.in_link = false;
    s_.mouse_in_link = false;
  }

  bool ListItem() {
    if (list_item_seen_) return false;  // a second item starts a new line
    list_item_seen_ = true;
    // Level 2 moves 24 to the right, and the bullet's 12 below put the text at 36. The clamp
    // bounds the indent for deeply nested lists.
    x_ += kListIndent * std::clamp(s_.list_level, 0, 100);
    if (Drawing()) {
      // The bullet needs another font for a moment; name and charset are put back before the
      // item's text. Its width is fixed, so measuring can do without the change and still agree
      // with drawing.
      std::string name = canvas_.Font().Name();
      int charset = canvas_.Font().Charset();
      canvas_.Font().SetName("Symbol");
      canvas_.Font().SetCharset(SYMBOL_CHARSET);
      std::string bullet(1, s_.list_level % 2 != 0 ? '\xB7' : 'o');
      canvas_.DrawText(bullet, RECT{x_, top_, x_ + kListIndent, RunBottom()}, s_.text_flags, false);
      canvas_.Font().SetName(name);
      canvas_.Font().SetCharset(charset);
    }
    x_ += kListIndent;
    return true;
  }

  // The picture an image source names in the container or the cache (nullptr when none).
  THTMLPicture* NamedPicture(const std::string& source) {
    // A source without a colon, such as "logo", is looked up in the container. One with "://"
    // comes from the cache and is loaded at its first use. Other sources with a colon, such as a
    // path with a drive letter, give nothing.
    std::string upper = UpperCase(source);
    if (Pos(":", source) == 0) return p_.container ? p_.container->FindPicture(upper) : nullptr;
    if (Pos("://", source) == 0 || !p_.pictures) return nullptr;
    THTMLPicture* picture = p_.pictures->FindPicture(upper);
    if (!picture) {
      picture = p_.pictures->AddPicture();
      // Cleared before the load, because the layout of this line asks for the picture's size right
      // afterwards.
      picture->Asynchronous = false;
      picture->LoadFromSource(source);
    }
    return picture;
  }

  // The system image list and icon index of a "SSYS:"/"LSYS:" name.
  static HIMAGELIST SystemImage(const std::string& name, bool small_icon, int& index) {
    UINT size_flag = small_icon ? SHGFI_SMALLICON : SHGFI_LARGEICON;
    SHFILEINFOW info{};
    int number = 0;
    // A number is an index into the system's list. The path in the call merely serves to obtain
    // the list, and an index outside it gives no image.
    if (!name.empty() && TryStrToInt(name, number)) {
      auto list = reinterpret_cast<HIMAGELIST>(
          ::SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | size_flag));
      index = number;
      return list && number >= 0 && number < ::ImageList_GetImageCount(list) ? list : nullptr;
    }
    std::wstring wide = ToWide(name);
    // Existing folders and drives such as "C:" are looked up as they are. Other names are treated
    // as ordinary files by SHGFI_USEFILEATTRIBUTES, so "report.txt" gets its type's icon without
    // having to exist.
    bool as_is = DirectoryExists(name) || (name.size() <= 3 && Pos(":", name) == 2);
    UINT flags = SHGFI_SYSICONINDEX | size_flag | (as_is ? 0 : SHGFI_USEFILEATTRIBUTES);
    // The list belongs to the system, so it must not be destroyed here or by the caller.
    auto list = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(wide.c_str(), as_is ? 0 : FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags));
    index = info.iIcon;
    return list;
  }

  // The source's prefix selects an image of the list, a system icon or a picture; what cannot be
  // found keeps size 0 and takes no room. The size is settled before anything is drawn, since it
  // may send the tag to the next line.
  bool Image(const std::string& tag) {
    std::string source = AttributeValue(tag, "SRC");
    std::string upper = UpperCase(source);
    int width = 0, height = 0;
    int list_index = -1;
    HIMAGELIST system_list = nullptr;
    int system_index = 0;
    THTMLPicture* picture = nullptr;
    if (StartsStr("IDX:", upper)) {
      // "IDX:3" gives 3; a missing or unreadable number gives 0.
      int n = StrToIntDef(Trim(Copy(source, 5)), 0);
      if (p_.images && n >= 0 && n < p_.images->Count()) {
        list_index = n;
        width = p_.images->Width();
        height = p_.images->Height();
      }
    } else if (StartsStr("SSYS:", upper) || StartsStr("LSYS:", upper)) {
      system_list = SystemImage(Copy(source, 6), upper[0] == 'S', system_index);
      if (system_list) ::ImageList_GetIconSize(system_list, &width, &height);
    } else {
      picture = NamedPicture(source);
      if (picture && picture->Empty()) picture = nullptr;
      if (picture) {
        int w = StrToIntDef(Trim(AttributeValue(tag, "WIDTH")), 0);
        int h = StrToIntDef(Trim(AttributeValue(tag, "HEIGHT")), 0);
        // Both numbers are needed: a WIDTH without a HEIGHT leaves the picture at its own size.
        sized_ = w >= 1 && h >= 1;
        width = sized_ ? w : picture->DisplayWidth();
        height = sized_ ? h : picture->DisplayHeight();
      }
    }
    // At a resolution of 6.25 an icon of 16 becomes 100. In print, system icons are drawn, while
    // other images just keep their room.
    if (p_.print) {
      width = static_cast<int>(std::lround(width * p_.resolution));
      height = static_cast<int>(std::lround(height * p_.resolution));
    }
    // In a width of 100, at 70, an image of 40 goes to the next line. One as wide as the rectangle
    // stays where it is, because a new line would not help it.
    if (x_ - x0_ + width > Width() && Width() > width) return false;  // to the next line
    RECT box{x_, top_, x_ + width, top_ + height};
    if (Drawing()) {
      if (list_index >= 0 && !p_.print) {
        canvas_.ImageListImage(*p_.images, list_index, x_, top_);
      } else if (system_list) {
        canvas_.SystemIcon(system_list, system_index, box);
      } else if (picture && !p_.print) {
        // A picture of several frames is drawn at its frame's own offset, and the box is cleared
        // first with the starting background so that nothing of the previous frame shows. The
        // brush is changed directly, not by SetBrush(), which would make later text opaque.
        if (!sized_ && picture->FrameCount() > 1) {
          TColor color = canvas_.Brush().Color();
          TBrushStyle style = canvas_.Brush().Style();
          canvas_.Brush().SetColor(s_.start_brush_color);
          canvas_.Brush().SetStyle(TBrushStyle::bsSolid);
          canvas_.FillRect(box);
          canvas_.Brush().SetColor(color);
          canvas_.Brush().SetStyle(style);
          RECT frame{x_ + picture->FrameLeft(), top_ + picture->FrameTop(),
                     x_ + picture->FrameLeft() + picture->Width(), top_ + picture->FrameTop() + picture->Height()};
          canvas_.Picture(*picture, frame);
        } else {
          canvas_.Picture(*picture, box);
        }
      }
    }
    // Unlike text, an image is tested against its own box in height as well.
    if (MouseInLine() && s_.in_link && p_.mouse_x >= box.left && p_.mouse_x < box.right && p_.mouse_y >= box.top &&
        p_.mouse_y < box.bottom) {
      r_.anchor = s_.href;
      r_.mouse_link = s_.current_link;
      line_.mouse_on_link_image = true;
      s_.mouse_in_link = true;
    }
    x_ += width;
    trailing_blank_ = 0;
    line_.height = std::max(line_.height, height);
    std::string align = UpperCase(AttributeValue(tag, "ALIGN"));
    int text_height = canvas_.TextExtent("gh").cy;
    // An image of 48 beside text of 16 lifts the text by 32 for TOP and by 16 for MIDDLE;
    // otherwise the text stands at the image's foot. RunBottom() applies the offset to the runs
    // that follow.
    if (StartsStr("TOP", align)) image_offset_ = std::max(0, height - text_height);
    if (StartsStr("MIDDLE", align)) image_offset_ = std::max(0, (height - text_height) / 2);
    line_.baseline_offset = image_offset_;
    return true;
  }

  void Body(const std::string& tag) {
    bool found = false;
    std::string background = AttributeValue(tag, "BACKGROUND", &found);
    if (found && Drawing()) {
      THTMLPicture* picture = NamedPicture(background);
      if (picture && !picture->Empty()) {
        canvas_.TiledPicture(*picture, picture->DisplayWidth(), picture->DisplayHeight(), rect_);
      }
    }
    std::string color = AttributeValue(tag, "BGCOLOR", &found);
    if (found && Drawing()) {
      TColor fill = HTMLColorValue(color);
      TColor brush = canvas_.Brush().Color();
      TBrushStyle style = canvas_.Brush().Style();
      // Set on the canvas's brush directly and put back, so the text after the tag is still drawn
      // without a background of its own.
      canvas_.Brush().SetColor(fill);
      canvas_.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas_.Pen().SetColor(fill);
      canvas_.FillRect(rect_);
      canvas_.Brush().SetColor(brush);
      canvas_.Brush().SetStyle(style);
    }
  }

  THTMLCanvas& canvas_;
  const RECT& rect_;
  const THTMLDrawParams& p_;
  CallState& s_;
  THTMLDrawResult& r_;
  Mode mode_;
  int top_;
  // Left edge of this line after alignment; x_ is where the next run or image goes.
  int x0_;
  int x_;
  int bottom_ = 0, baseline_ = 0, sup_offset_ = 0, sub_offset_ = 0;
  int image_offset_ = 0;
  int trailing_blank_ = 0;
  bool list_item_seen_ = false;
  bool cut_ = false;
  bool sized_ = false;
  LineInfo line_;
};

}  // namespace

// Returns whether the mouse is over a link. The text is taken by value because the passes eat it
// from the front. The font and brush that the caller set on the canvas are the starting ones, and
// they are put back at the end.
bool DrawHTMLText(THTMLCanvas& canvas, std::string text, const RECT& rect, const THTMLDrawParams& params,
                  THTMLDrawResult& result) {
  TFont start_font;
  start_font.Assign(canvas.Font());
  CallState state;
  state.start_font = &start_font;
  state.start_brush_color = canvas.Brush().Color();
  state.start_brush_style = canvas.Brush().Style();
  state.text_flags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;
  if (!params.word_wrap) state.text_flags |= DT_END_ELLIPSIS;
  result = THTMLDrawResult();
  bool over_link = false;
  ReplaceEntities(text);
  Mode second = params.hit_test_only ? Mode::kHitTest : Mode::kDraw;
  int y = rect.top;
  while (!text.empty()) {
    size_t before = text.size();
    canvas.Font().Assign(start_font);
    LineInfo measured;
    // A single pass on the real text and state is enough here, as nothing has to be placed.
    if (params.measure_only) {
      measured = LinePass(canvas, rect, params, state, result, Mode::kMeasure, y, rect.left, nullptr).Run(text);
    } else {
      std::string copy = text;
      // This pass works on copies, so its links, stripped text and tag states do not count twice.
      // The canvas itself is shared: the brush is put back here and the font before the second
      // pass.
      CallState probe_state = state;
      THTMLDrawResult probe_result = result;
      TBrushStyle style = canvas.Brush().Style();
      TColor color = canvas.Brush().Color();
      measured = LinePass(canvas, rect, params, probe_state, probe_result, Mode::kMeasure, y, rect.left, nullptr)
                     .Run(copy);
      canvas.Brush().SetColor(color);
      canvas.Brush().SetStyle(style);
    }
    int left = rect.left;
    int room = rect.right - rect.left;
    if (measured.alignment == TAlignment::taRightJustify) left = rect.right - measured.width;
    if (measured.alignment == TAlignment::taCenter) left = rect.left + (room - measured.width) / 2;
    int line_height = measured.height + measured.superscript + measured.subscript;
    if (!params.measure_only) {
      canvas.Font().Assign(start_font);
      LineInfo drawn = LinePass(canvas, rect, params, state, result, second, y, left, &measured).Run(text);
      // In a line made tall by an image, link text counts as hit just within its own height. With
      // y 100, text height 16 and 4 each for superscript and subscript, the band runs from 104 to
      // 120.
      int band_bottom = y + line_height - measured.subscript - drawn.baseline_offset;
      bool in_band = params.mouse_y >= band_bottom - measured.text_height && params.mouse_y <= band_bottom;
      if ((drawn.mouse_on_link_text && in_band) || drawn.mouse_on_link_image) over_link = true;
    }
    result.width = std::max(result.width, measured.width);
    y += line_height;
    result.height += line_height;
    if (text.size() == before) break;  // nothing taken: nothing more can be
    // Lines below the rectangle are not drawn, so the height then covers the lines handled so far;
    // measuring goes on to the end of the text.
    if (!params.measure_only && y > rect.bottom) break;
  }
  // Text that produced no height, an empty one for example, still counts as one line.
  if (result.height == 0) {
    canvas.Font().Assign(start_font);
    result.height = canvas.TextExtent("gh").cy;
  }
  canvas.Brush().SetColor(state.start_brush_color);
  canvas.Brush().SetStyle(state.start_brush_style);
  canvas.Font().Assign(start_font);
  return over_link;
}

THTMLDrawResult MeasureHTMLText(const TFont& font, const std::string& text, const RECT& rect,
                                THTMLDrawParams params) {
  // The bitmap merely lends a canvas to measure on, so one pixel is enough; the line breaks come
  // from rect.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas().Font.Assign(font);
  THTMLCanvas canvas(scratch.Canvas());
  // params is this function's own copy, so the caller's settings stay unchanged.
  params.measure_only = true;
  THTMLDrawResult result;
  DrawHTMLText(canvas, text, rect, params, result);
  return result;
}
