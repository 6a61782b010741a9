/*
 * Generates HTML pages and mails by repeating a small pattern until a byte budget is used up. The
 * builders hand a head, a tail and a function for the i-th piece to Repeat, pages by way of Html,
 * which adds the body tags. The table in Makers ties a shape's name and mail flag to its builder.
 * Page and Mail look the name up there and run the builder, so the text is made anew on each call
 * and the same arguments give the same text. Mail also turns a page into a mail by putting a
 * header in front.
 */
#include "tests/html/hostile_shapes.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace hostile {

namespace {

// Pads to at least five digits, 7 becoming 00007, so numbers keep one length up to 99999 and grow
// after it. The 24 bytes hold the 20 digits of the largest 64-bit value and the terminator.
std::string Number(size_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%05zu", n);
  return text;
}

// Calls `add(i)` for i = 0, 1, ... while the text is shorter than `bytes - reserve`.
std::string Repeat(size_t bytes, const std::string& head, const std::string& tail,
                   const std::function<std::string(size_t)>& add) {
  std::string text = head;
  text.reserve(bytes + 4096);
  // The tail counts toward the size, and the last piece is added whole, so the text may run over.
  // With a head of 10, a tail of 5, pieces of 8 and `bytes` 30, the sums are 15, 23, 31: two
  // pieces, 31 bytes. A head and tail that already fill `bytes` get no piece. `add` must not
  // return an empty string, or the loop would not end.
  for (size_t i = 0; text.size() + tail.size() < bytes; ++i) text += add(i);
  return text + tail;
}

std::string Html(size_t bytes, const std::string& head, const std::string& tail,
                 const std::function<std::string(size_t)>& add) {
  // The wrapper tags go into head and tail so that they count toward `bytes`; the caller's closing
  // tags must come before the end of the body.
  return Repeat(bytes, "<html><body>" + head, tail + "</body></html>\r\n", add);
}

// Kept as text because the 20-digit value fits no 64-bit integer. Both users index it modulo 7, so
// a new entry means changing that 7 in SpanLimits and HugeAttributes.
const char* const kLimits[] = {"2147483647", "4294967296", "2147483648", "99999999999999999999", "-2147483648",
                               "65535", "1001"};

std::string SpanLimits(size_t bytes) {
  return Html(bytes, "", "", [](size_t i) {
    // Each attribute takes the limit k places further on, so one table mixes six different values
    // and seven tables give each attribute every limit. Table 0 starts with rowspan 2147483647 and
    // colspan 4294967296.
    auto v = [&](size_t k) { return std::string(kLimits[(i + k) % 7]); };
    return "<table border=1><tr><td rowspan=" + v(0) + " colspan=" + v(1) + ">a</td><td rowspan=" + v(2) +
           ">b</td></tr>\r\n<tr><td colspan=" + v(3) + ">c</td><td rowspan=" + v(4) + " colspan=" + v(5) +
           ">d</td></tr></table>\r\n";
  });
}

std::string WideThenTall(size_t bytes) {
  // The first row claims 1000 columns and each later row of 25 bytes fills one, so a megabyte of
  // text asks for a grid of about 40,000 by 1000.
  return Html(bytes, "<table border=1><tr><td colspan=1000>wide</td></tr>\r\n", "</table>",
              [](size_t i) { return "<tr><td>" + Number(i) + "</td></tr>\r\n"; });
}

std::string RowspanWall(size_t bytes) {
  std::string wall = "<table border=1><tr>";
  // These cells reach down over the rows that follow, so a later row finds its first 1000 columns
  // taken. The wall alone is 24,000 bytes, which a smaller `bytes` does not shorten.
  for (int c = 0; c < 1000; ++c) wall += "<td rowspan=65534>w</td>";
  return Html(bytes, wall + "</tr>\r\n", "</table>",
              [](size_t i) { return "<tr><td>" + Number(i) + "</td></tr>\r\n"; });
}

std::string SpanningRows(size_t bytes) {
  return Html(bytes, "<table border=1><tr>" + std::string(1000, ' ') + "<td colspan=1000>x</td></tr>\r\n",
              "</table>", [](size_t i) {
                // The three spans add up to 2499 columns a row, well past the 1000 that the first
                // row sets up.
                return "<tr><td colspan=1000>" + Number(i) + "</td><td colspan=500>y</td><td colspan=999>z</td></tr>\r\n";
              });
}

std::string ManyCells(size_t bytes) {
  return Html(bytes, "<table border=1 cellpadding=0>", "</table>", [](size_t i) {
    std::string row = "<tr>";
    // A cell costs 10 bytes and a row 1011, so a megabyte holds nearly 99,000 cells.
    for (int c = 0; c < 100; ++c) row += "<td>" + std::to_string(i % 10) + "</td>";
    return row + "</tr>\r\n";
  });
}

std::string ManyColours(size_t bytes) {
  return Html(bytes, "<table cellpadding=0>", "</table>", [](size_t i) {
    char cell[64];
    std::string row = "<tr>";
    for (size_t c = 0; c < 100; ++c) {
      // The cells are counted through the whole table, so no colour repeats before 16,777,216 of
      // them: row 1, column 2 is cell 102, #000066. The modulo also keeps the number at six
      // digits, within the buffer.
      std::snprintf(cell, sizeof cell, "<td bgcolor=#%06zx>x</td>", (i * 100 + c) % 0x1000000);
      row += cell;
    }
    return row + "</tr>\r\n";
  });
}

std::string ManyFaces(size_t bytes) {
  return Html(bytes, "", "", [](size_t i) {
    // The number makes each face name new, so a font looked up by name is never one met earlier on
    // the page.
    return "<font face=\"Schrift " + Number(i) + ", Serif\">Wort " + Number(i) + "</font>\r\n";
  });
}

std::string TinyFields(size_t bytes) {
  return Html(bytes, "<form action=\"x\">", "</form>", [](size_t i) {
    // Even pieces are check boxes, odd ones radio buttons. No two names are equal, so each radio
    // button forms a group of its own.
    return std::string(i % 2 == 0 ? "<input type=checkbox name=c" : "<input type=radio name=r") + Number(i) + ">";
  });
}

std::string ManyLinks(size_t bytes) {
  return Html(bytes, "", "", [](size_t i) { return "<a href=\"#z" + Number(i) + "\">z</a> "; });
}

// A documentation page: long paragraphs and PRE blocks of code, a link every 250 bytes or
// so (20,000 links at 5 MB).
std::string LinkedDocs(size_t bytes) {
  return Html(bytes, "<h1>Handbuch</h1>\r\n", "", [](size_t i) {
    std::string n = Number(i);
    std::string block;
    // One piece holds ten links. The piece number and k together make an id that occurs in no
    // other piece, such as 00003-7.
    for (int k = 0; k < 10; ++k) {
      std::string id = n + "-" + std::to_string(k);
      if (i % 2 == 0) {
        block += "Der Aufruf <a href=\"#f" + id + "\">funktion_" + id +
                 "</a> liest den Puffer, pr&uuml;ft die L&auml;nge und gibt den Rest an den n&auml;chsten Schritt "
                 "weiter, bis nichts mehr bleibt. Fehler meldet er dem Aufrufer mit dem Code, den er vom Ger&auml;t "
                 "bekam, und l&auml;sst den Puffer dabei unver&auml;ndert. ";
      } else {
        block += "  <a href=\"#t" + id + "\">typ_" + id + "</a> wert = aufruf(argument, puffer, laenge, " +
                 std::to_string(k) + ");  /* Schritt " + std::to_string(k) + " */\r\n    if (wert &lt; 0) return fehler(wert);" +
                 "\r\n    weiter(wert, puffer + wert, laenge - wert);\r\n";
      }
    }
    return i % 2 == 0 ? "<p>" + block + "</p>\r\n" : "<pre>" + block + "</pre>\r\n";
  });
}

std::string Options(size_t bytes, const char* select) {
  return Html(bytes, std::string("<form action=\"x\">") + select, "</select></form>", [](size_t i) {
    // Options 7, 1007, 2007 and so on are marked selected, so a long single-choice list has
    // several competing for the one selection. The next OPTION or the end of the SELECT closes an
    // open one.
    return std::string(i % 1000 == 7 ? "<option selected>" : "<option>") + "Eintrag " + Number(i) + "\r\n";
  });
}

std::string ManyControls(size_t bytes) {
  return Html(bytes, "<form action=\"x\">", "</form>", [](size_t i) {
    // Each case must yield a std::string, since the lambda's return type is deduced; a bare
    // literal in one of them would not compile.
    switch (i % 4) {
      case 0: return "<input name=n" + Number(i) + " value=v>\r\n";
      case 1: return std::string("<textarea rows=2 cols=8>t</textarea>\r\n");
      case 2: return std::string("<button>b</button>\r\n");
      default: return std::string("<select><option>a<option>b</select>\r\n");
    }
  });
}

std::string DeepNesting(size_t bytes) {
  // kOpen and kClose are paired by index: an entry added to one needs its counterpart at the same
  // place in the other, and the modulo 10 below must follow.
  static const char* const kOpen[] = {"<div>", "<table><tr><td>", "<ul><li>", "<font size=+1>", "<blockquote>",
                                      "<b>", "<ol><li>", "<center>", "<dl><dd>", "<span>"};
  static const char* const kClose[] = {"</div>", "</td></tr></table>", "</li></ul>", "</font>", "</blockquote>",
                                       "</b>", "</li></ol>", "</center>", "</dd></dl>", "</span>"};
  return Html(bytes, "", "", [](size_t i) {
    std::string open, close;
    // Closing tags are put in front, so they come out in reverse order of opening. A round of ten
    // entries opens 15 elements, so 300 steps nest 450 deep. `i` shifts the entry that is
    // outermost.
    for (size_t d = 0; d < 300; ++d) {
      open += kOpen[(d + i) % 10];
      close = kClose[(d + i) % 10] + close;
    }
    return open + "tief " + Number(i) + close + "\r\n";
  });
}

std::string HugeAttributes(size_t bytes) {
  return Html(bytes, "", "", [bytes](size_t i) {
    // Pieces 7, 15, 23 and so on are links with huge values. At 5,000,000 bytes the address gets
    // 625,000 letters and the title 156,250; the cap takes hold above 8 MiB. A page too short for
    // seven ordinary pieces has no such link.
    if (i % 8 == 7) {
      // A value of up to 1 MB, as long as the page allows.
      size_t length = std::min<size_t>(bytes / 8, size_t{1} << 20);
      return "<a href=\"http://example.org/" + std::string(length, 'h') + "\" title=\"" + std::string(length / 4, 't') +
             "\">lang</a>\r\n";
    }
    std::string v = kLimits[i % 7];
    return "<table width=" + v + " border=" + v + " cellspacing=" + v + " cellpadding=" + v + "><tr><td width=" + v +
           "% height=" + v + ">t</td><td width=" + v + ">u</td></tr></table>\r\n<img src=\"x" + Number(i) +
           ".png\" width=" + v + " height=" + v + " border=" + v + " hspace=" + v + " vspace=" + v + ">\r\n<hr size=" + v +
           " width=" + v + "><font size=" + v + ">f</font><basefont size=" + v + "><ol start=" + v + "><li value=" + v +
           ">l</li></ol>\r\n<input size=" + v + " maxlength=" + v + "><textarea rows=" + v + " cols=" + v +
           ">x</textarea><select size=" + v + "><option>o</select><iframe width=" + v + " height=" + v +
           "></iframe>\r\n";
  });
}

std::string LongWord(size_t bytes) {
  // The pieces hold no space or tag, so they join into a single word.
  return Html(bytes, "", "", [](size_t) { return std::string(4096, 'w'); });
}

// Runs of "&" that name no entity: a field's VALUE of them half as long as the page (up
// to the 1 MB an attribute keeps), words of them, "&x" again and again.
std::string Ampersands(size_t bytes) {
  std::string and_x;
  for (int i = 0; i < 2048; ++i) and_x += "&x";
  // The real entities in this paragraph must still be decoded among the false ones. Up to 8192
  // bytes the head alone fills the page and no further paragraph follows.
  const std::string head = "<p>" + and_x + " AT&T; Tom &amp; Jerry &#8364;</p>\r\n<form><input name=\"feld\" value=\"" +
                           std::string(std::min<size_t>(bytes / 2, size_t{1} << 20), '&') + "\"></form>\r\n";
  return Html(bytes, head, "", [](size_t) { return "<p>" + std::string(4096, '&') + "</p>\r\n"; });
}

std::string ListItems(size_t bytes) {
  // Item i has number 2147483640 + i: the eighth reaches 2147483647, and the ninth no longer fits
  // a signed 32-bit integer.
  return Html(bytes, "<ol start=2147483640>", "</ol>",
              [](size_t i) { return "<li>Punkt " + Number(i) + "\r\n"; });
}

std::string ManyImages(size_t bytes) {
  return Html(bytes, "", "", [](size_t i) {
    // Mail sends the page as a single body, so no part answers to these cid names. Widths run from
    // 8 to 47 and repeat every 40 images.
    return "<img src=\"cid:bild" + Number(i) + "\" width=" + std::to_string(8 + i % 40) + " height=12 alt=b>\r\n";
  });
}

// ---- mails ----

const char kHead[] = "From: eva@example.test\r\nTo: otto@example.test\r\nDate: Mon, 1 Jan 2024 10:00:00 +0100\r\n";

std::string HeaderLines(size_t bytes) {
  // The tail's first CR LF is the empty line that ends the header; the pieces must therefore be
  // complete header lines.
  return Repeat(bytes, std::string(kHead) + "Subject: Kopfzeilen\r\n", "\r\nText\r\n",
                [](size_t i) { return "X-Zeile-" + Number(i) + ": Wert " + Number(i) + "\r\n"; });
}

std::string MimeParts(size_t bytes) {
  return Repeat(bytes,
                std::string(kHead) +
                    "Subject: Teile\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"T\"\r\n\r\n",
                "--T--\r\n", [](size_t i) {
                  return "--T\r\nContent-Type: text/plain; name=\"t" + Number(i) +
                         ".txt\"\r\nContent-Disposition: attachment; filename=\"t" + Number(i) + ".txt\"\r\n\r\nTeil " +
                         Number(i) + "\r\n";
                });
}

std::string AlternativeHtml(size_t bytes) {
  // The parts of an alternative are versions of one content, so a reader has to choose one among
  // thousands.
  return Repeat(bytes,
                std::string(kHead) +
                    "Subject: Fassungen\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"A\"\r\n\r\n",
                "--A--\r\n", [](size_t i) {
                  return "--A\r\nContent-Type: text/html\r\n\r\n<html><body><p>Fassung <b>" + Number(i) +
                         "</b></p></body></html>\r\n";
                });
}

std::string NestedMime(size_t bytes) {
  std::string head = std::string(kHead) + "Subject: Verschachtelt\r\nMIME-Version: 1.0\r\n";
  return Repeat(bytes, head + "Content-Type: multipart/mixed; boundary=\"N\"\r\n\r\n", "--N--\r\n", [](size_t i) {
    std::string open, close;
    // Level d opens with the boundary of the level above and declares its own: --N declares B0,
    // --B0 declares B1, up to B149. The innermost part names B149 outright and must change with
    // the 150. Closing lines are put in front, so B149 ends first.
    for (int d = 0; d < 150; ++d) {
      std::string b = "B" + std::to_string(d);
      open += "--" + std::string(d == 0 ? "N" : "B" + std::to_string(d - 1)) +
              "\r\nContent-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
      close = "--" + b + "--\r\n" + close;
    }
    std::string inner = "--B149\r\nContent-Type: text/plain\r\n\r\ninnen " + Number(i) + "\r\n";
    return open + inner + close;
  });
}

std::string LongHeaders(size_t bytes) {
  std::string subject = "Subject: " + std::string(bytes / 4, 's') + "\r\n";
  // The first address has no separator; the others follow a comma and a line starting with a
  // space, which continues the header. With a quarter for the subject and half for this field, the
  // mail comes to about three quarters of `bytes`. kHead is not used, as it already has a To line.
  std::string to = Repeat(bytes / 2, "To: ", "\r\n", [](size_t i) {
    return std::string(i == 0 ? "" : ",\r\n ") + "empf" + Number(i) + "@example.test";
  });
  return "From: eva@example.test\r\nDate: Mon, 1 Jan 2024 10:00:00 +0100\r\n" + subject + to + "\r\nText\r\n";
}

std::string PlainLines(size_t bytes) {
  // Without a Content-Type the body counts as plain text, so the tags and the ampersand are to be
  // shown as they stand.
  return Repeat(bytes, std::string(kHead) + "Subject: Zeilen\r\n\r\n", "",
                [](size_t i) { return "Zeile " + Number(i) + " <b> & </b>\r\n"; });
}

std::string LongParagraph(size_t bytes) {
  return Repeat(bytes, std::string(kHead) + "Subject: Absatz\r\n\r\n", "\r\n",
                [](size_t i) { return "Wort" + Number(i) + " und "; });
}

// The same two in UTF-8, as nearly every mail is written today: umlauts, the euro sign and
// characters beyond the Windows code page on every line.
const char kUtf8Head[] = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n";

std::string Utf8Lines(size_t bytes) {
  return Repeat(bytes, std::string(kHead) + kUtf8Head + "Subject: Zeilen\r\n\r\n", "", [](size_t i) {
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it.
    return "Gr\xC3\xBC\xC3\x9F" "e " + Number(i) + " <b> & \xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87 </b>\r\n";
  });
}

std::string Utf8Paragraph(size_t bytes) {
  return Repeat(bytes, std::string(kHead) + kUtf8Head + "Subject: Absatz\r\n\r\n", "\r\n",
                [](size_t i) { return "W\xC3\xB6rt" + Number(i) + " \xC3\xA4\xE2\x80\x93 "; });
}

// `make` is a plain function pointer taking only the size; a builder with further parameters needs
// a wrapper such as SelectOne.
struct Maker {
  Shape shape;
  std::string (*make)(size_t);
};

std::string SelectOne(size_t bytes) { return Options(bytes, "<select name=s>"); }
std::string SelectMany(size_t bytes) { return Options(bytes, "<select name=m multiple size=10>"); }

const std::vector<Maker>& Makers() {
  // Built on the first call and not changed afterwards, so pointers to its entries stay valid. The
  // mail flag must match the builder: a whole mail marked false would be wrapped in a second
  // header.
  static const std::vector<Maker> makers = {
      {{"span-limits", false, "small tables, ROWSPAN/COLSPAN at 2^31-1, 2^31, 2^32, 20 digits, negative"}, SpanLimits},
      {{"wide-then-tall", false, "one row of COLSPAN 1000, then one-cell rows"}, WideThenTall},
      {{"rowspan-wall", false, "1000 cells of ROWSPAN 65534, then one-cell rows"}, RowspanWall},
      {{"spanning-rows", false, "rows of cells spanning 1000, 500 and 999 columns"}, SpanningRows},
      {{"many-cells", false, "one table of 100 columns"}, ManyCells},
      {{"many-colours", false, "one table of 100 columns, each cell its own BGCOLOR"}, ManyColours},
      {{"many-faces", false, "FONT elements, each naming its own made-up FACE"}, ManyFaces},
      {{"select-options", false, "one SELECT (drop-down list) with OPTIONs"}, SelectOne},
      {{"select-multiple", false, "one SELECT MULTIPLE (list box) with OPTIONs"}, SelectMany},
      {{"many-controls", false, "INPUT, TEXTAREA, BUTTON, SELECT elements"}, ManyControls},
      {{"tiny-fields", false, "check boxes and radio buttons, hundreds to a screen"}, TinyFields},
      {{"many-links", false, "short links, hundreds to a screen"}, ManyLinks},
      {{"linked-docs", false, "long paragraphs and PRE blocks, a link every 250 bytes"}, LinkedDocs},
      {{"deep-nesting", false, "300 nested DIV/TABLE/UL/FONT/..., repeated"}, DeepNesting},
      {{"huge-attributes", false, "sizes, widths, spacings, list numbers at the limits; 1 MB values"}, HugeAttributes},
      {{"long-word", false, "one word as long as the page"}, LongWord},
      {{"ampersands", false, "runs of & naming no entity: a VALUE of half the page, words, &x&x..."}, Ampersands},
      {{"list-items", false, "one OL from 2147483640 with LI elements"}, ListItems},
      {{"many-images", false, "IMG elements (the default picture)"}, ManyImages},
      {{"header-lines", true, "plain mail with X- header lines"}, HeaderLines},
      {{"mime-parts", true, "multipart/mixed of small attachments"}, MimeParts},
      {{"alternative-html", true, "multipart/alternative of HTML parts"}, AlternativeHtml},
      {{"nested-mime", true, "multiparts nested 150 deep, repeated"}, NestedMime},
      {{"long-headers", true, "a Subject of 1/4 and a folded To of 1/2 the size"}, LongHeaders},
      {{"plain-lines", true, "plain-text mail of short lines with < and &"}, PlainLines},
      {{"long-paragraph", true, "plain-text mail of one line of words"}, LongParagraph},
      {{"utf8-lines", true, "plain-lines in UTF-8, beyond the code page too"}, Utf8Lines},
      {{"utf8-paragraph", true, "long-paragraph in UTF-8"}, Utf8Paragraph},
  };
  return makers;
}

const Maker* FindMaker(const std::string& name) {
  for (const Maker& m : Makers()) {
    if (name == m.shape.name) return &m;
  }
  return nullptr;
}

}  // namespace

const std::vector<Shape>& Shapes() {
  // These are copies in table order, so a Shape from here has another address than the one
  // FindShape returns; compare names, not pointers.
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> list;
    for (const Maker& m : Makers()) list.push_back(m.shape);
    return list;
  }();
  return shapes;
}

const Shape* FindShape(const std::string& name) {
  const Maker* maker = FindMaker(name);
  return maker != nullptr ? &maker->shape : nullptr;
}

std::string Page(const std::string& name, size_t bytes) {
  const Maker* maker = FindMaker(name);
  // An unknown name and a mail shape both give an empty string.
  return maker != nullptr && !maker->shape.mail ? maker->make(bytes) : std::string();
}

std::string Mail(const std::string& name, size_t bytes) {
  const Maker* maker = FindMaker(name);
  if (maker == nullptr) return {};
  if (maker->shape.mail) return maker->make(bytes);
  // The header comes on top of `bytes`, which the page alone already fills.
  return std::string(kHead) + "Subject: " + name + "\r\nMIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n" +
         maker->make(bytes);
}

}  // namespace hostile
