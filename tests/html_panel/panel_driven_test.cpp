#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "framework/streams.h"
#include "html/animated_picture.h"
#include "html/html_document.h"
#include "html/html_exception.h"
#include "html/html_frame.h"
#include "html/html_internal_panel.h"
#include "html/html_panel.h"
#include "html/html_node_classes.h"
#include "html/html_provider.h"
#include "html/png_image.h"
#include "framework/picture.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"
#include "tests/html/test_pictures.h"

namespace {

// A long page: 60 paragraphs, an anchor "mitte" halfway, links at the top.
std::string LongPage() {
  std::string page =
      "<html><body><p><a href=\"zwei\">Zweite Seite</a> und "
      "<a href=\"http://example.org/x\">fremd</a></p>";
  for (int i = 0; i < 60; ++i) {
    if (i == 30) page += "<a name=\"mitte\"></a>";
    page += "<p>Absatz " + std::to_string(i) + "</p>";
  }
  return page + "</body></html>";
}

// Serves pages from a table; every URL it knows is available, with its content type.
class PageProvider {
 public:
  explicit PageProvider(TComponent* owner) : provider(new TIpHtmlDataProvider(owner)) {
    provider->OnCheckURL = TIpCheckURLEvent::FromCallable([this](TObject*, const std::string& url, bool& available,
                                                                  std::string& type) {
      auto it = types.find(Name(url));
      available = pages.count(Name(url)) > 0 || it != types.end();
      if (available) type = it != types.end() ? it->second : "text/html";
    });
    provider->OnGetHtml = TIpGetHtmlDataEvent::FromCallable(
        [this](TObject*, const std::string& url, TIpFormDataEntity*, TStream*& stream) {
          ++requests[Name(url)];
          auto it = pages.find(Name(url));
          if (it == pages.end()) return;
          auto memory = std::make_unique<TMemoryStream>();
          memory->WriteString(it->second);
          memory->SetPosition(0);
          stream = memory.release();
        });
  }
  // The page's name: the URL's last path segment.
  static std::string Name(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }
  TIpHtmlDataProvider* provider;
  std::map<std::string, std::string> pages;
  std::map<std::string, std::string> types;
  std::map<std::string, int> requests;
};

class HtmlPanel : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 420, 320);
    pages = std::make_unique<PageProvider>(form.get());
    panel = new TIpHtmlPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(TAlign::alClient);
    panel->SetDataProvider(pages->provider);
    panel->OnHotClick = TNotifyEvent::FromCallable([this](TObject*) { hot_clicks.push_back(panel->HotURL()); });
    panel->OnClick = TNotifyEvent::FromCallable([this](TObject*) { ++clicks; });
    pages->pages["start"] = LongPage();
    pages->pages["zwei"] = "<html><body><p>Die zweite Seite</p></body></html>";
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  }
  void TearDown() override {
    guidriver::MoveMouseTo(POINT{2, 2});
    form.reset();
  }
  TIpHtmlInternalPanel* Page() {
    TIpHtmlFrame* frame = panel->TopFrame();
    return frame != nullptr ? frame->HtmlPanel() : nullptr;
  }
  void Open(const std::string& url) {
    panel->OpenURL(url);
    PumpFor(50);
  }
  // A client point inside the first link's text: found by sending mouse moves down the
  // left margin, then the mouse is taken away again.
  POINT LinkPoint() {
    HWND window = Page()->Handle();
    POINT found{0, 0};
    for (int y = 0; y < 60 && found.y == 0; y += 2) {
      ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(panel->MarginWidth + 12, y));
      if (panel->HotURL() == "zwei") found = {panel->MarginWidth + 12, y + 3};
    }
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    if (found.y == 0) ADD_FAILURE() << "no link found";
    return found;
  }
  void Wheel(int delta) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &input, sizeof(input));
    PumpFor(60);
  }
  // The left button pressed or released where the mouse is.
  static void LeftButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    ::SendInput(1, &input, sizeof(input));
    PumpFor(30);
  }
  // Left button down at the first client point, moved through the others, up at the last.
  void Drag(std::initializer_list<POINT> points) {
    HWND window = Page()->Handle();
    bool first = true;
    for (POINT p : points) {
      guidriver::MoveMouseToClient(window, p);
      PumpFor(30);
      if (first) LeftButton(MOUSEEVENTF_LEFTDOWN);
      first = false;
    }
    LeftButton(MOUSEEVENTF_LEFTUP);
    PumpFor(50);
  }
  void PressAndRelease(POINT down, POINT up) { Drag({down, up}); }

  std::unique_ptr<TForm> form;
  std::unique_ptr<PageProvider> pages;
  TIpHtmlPanel* panel = nullptr;
  std::vector<std::string> hot_clicks;
  int clicks = 0;
};

}  // namespace

// The page's height is the vertical range; each wheel notch scrolls 8 lines of 8 pixels,
// whatever its size; "#mitte" scrolls to the anchor and loads nothing; an unknown anchor
// moves nothing.
TEST_F(HtmlPanel, ScrollRangeWheelAndAnchors) {
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  TIpHtmlInternalPanel& page = *Page();
  RECT client = page.ClientRect();
  EXPECT_GT(page.PageRect().bottom, client.bottom);
  EXPECT_EQ(page.VScroll()->Range(), page.PageRect().bottom);
  EXPECT_TRUE(page.VScroll()->Visible());
  EXPECT_FALSE(page.HScroll()->Visible());
  EXPECT_EQ(page.ViewTop(), 0);

  guidriver::MoveMouseToClient(page.Handle(), {100, 100});
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(page.ViewTop(), 64);
  Wheel(-3 * WHEEL_DELTA);
  EXPECT_EQ(page.ViewTop(), 128);
  Wheel(WHEEL_DELTA / 2);
  EXPECT_EQ(page.ViewTop(), 64);
  Wheel(WHEEL_DELTA);
  Wheel(WHEEL_DELTA);
  EXPECT_EQ(page.ViewTop(), 0);

  int loads = pages->requests["start"];
  panel->OpenURL("#mitte");
  PumpFor(50);
  EXPECT_EQ(pages->requests["start"], loads);
  EXPECT_EQ(Page(), &page);
  int32_t anchor_top = page.ViewTop();
  EXPECT_GT(anchor_top, 300);
  EXPECT_EQ(panel->TopFrame()->CurAnchor, "#mitte");
  panel->OpenURL("#fehlt");
  PumpFor(50);
  EXPECT_EQ(page.ViewTop(), anchor_top);

  // Scrolling to the end stops at the range minus the visible height.
  ::SendMessageW(page.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(page.ViewTop(), page.PageRect().bottom - page.ClientRect().bottom);
  ::SendMessageW(page.Handle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(page.ViewTop(), page.PageRect().bottom - page.ClientRect().bottom - 8);
}

// A page is laid out for the width its vertical scroll bar leaves: a long page beside the
// bar, a page that fits over the whole width.
TEST_F(HtmlPanel, PageTakesTheWidthItsScrollBarLeaves) {
  const std::string table = "<table width=\"100%\" border=1><tr><td>Breite</td></tr></table>";
  pages->pages["lang"] = "<html><body>" + table + LongPage().substr(12);
  pages->pages["kurz"] = "<html><body>" + table + "</body></html>";
  std::map<char, LONG> client_width;
  for (const char* name : {"lang", "kurz", "lang"}) {
    Open(std::string("http://test/") + name);
    ASSERT_NE(Page(), nullptr);
    TIpHtmlInternalPanel& page = *Page();
    const bool long_page = name[0] == 'l';
    EXPECT_EQ(page.VScroll()->Visible(), long_page) << name;
    EXPECT_FALSE(page.HScroll()->Visible()) << name;
    RECT client = page.ClientRect();
    EXPECT_LE(page.PageRect().right, client.right) << name;
    EXPECT_GT(page.PageRect().right, client.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2) << name;
    client_width[name[0]] = client.right;
  }
  EXPECT_EQ(client_width['k'] - client_width['l'], ::GetSystemMetrics(SM_CXVSCROLL));
}

// With the page focused by a click, the keys scroll: arrows a line, Page Up and Down
// the visible height, Home and End to either end; a page that fits stays put.
TEST_F(HtmlPanel, KeysScrollThePage) {
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  TIpHtmlInternalPanel& page = *Page();
  RECT client = page.ClientRect();
  const int32_t bottom = page.PageRect().bottom - client.bottom;
  guidriver::ClickClient(page.Handle(), {client.right - 20, client.bottom / 2});
  PumpFor(50);
  ASSERT_EQ(::GetFocus(), page.Handle());
  const std::pair<WORD, int32_t> steps[] = {
      {VK_NEXT, client.bottom}, {VK_DOWN, client.bottom + 8}, {VK_UP, client.bottom},   {VK_PRIOR, 0},
      {VK_UP, 0},               {VK_END, bottom},             {VK_DOWN, bottom},         {VK_HOME, 0},
  };
  for (const auto& [key, top] : steps) {
    guidriver::PressKey(key);
    PumpFor(30);
    EXPECT_EQ(page.ViewTop(), top) << "key " << key;
  }
  guidriver::PressKey(VK_RIGHT);
  PumpFor(30);
  EXPECT_EQ(page.ViewLeft(), 0);

  pages->pages["kurz"] = "<html><body><p>kurz</p></body></html>";
  Open("http://test/kurz");
  ASSERT_NE(Page(), nullptr);
  guidriver::ClickClient(Page()->Handle(), {50, 100});
  PumpFor(50);
  guidriver::PressKey(VK_NEXT);
  PumpFor(30);
  EXPECT_EQ(Page()->ViewTop(), 0);
}

// From the focused page, Tab walks through its links (each hot while it has the focus)
// and then on out of the page; Shift+Tab leaves the page backwards.
TEST_F(HtmlPanel, TabReachesTheLinksAndLeavesThePage) {
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetAlign(TAlign::alTop);
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  HWND page = Page()->Handle();
  RECT client = Page()->ClientRect();
  // The second click comes soon after the first at the same point, so the system may
  // report it as a double click: that focuses the page too.
  auto focus_page = [&] {
    guidriver::ClickClient(page, {client.right - 20, client.bottom / 2});
    PumpFor(50);
    ASSERT_EQ(::GetFocus(), page);
  };
  auto focused_link = [&]() -> TIpHtmlNodeA* {
    auto* rect = dynamic_cast<TIpHtmlFocusRect*>(TWinControl::FromHandle(::GetFocus()));
    return rect != nullptr ? rect->Anchor() : nullptr;
  };
  focus_page();
  std::vector<std::string> walked;
  for (int i = 0; i < 3; ++i) {
    guidriver::PressKey(VK_TAB);
    PumpFor(30);
    TIpHtmlNodeA* link = focused_link();
    if (link == nullptr) break;
    EXPECT_TRUE(link->Hot) << link->HRef();
    walked.push_back(link->HRef());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"zwei", "http://example.org/x"}));
  EXPECT_EQ(::GetFocus(), edit->Handle());

  focus_page();
  guidriver::PressKey(VK_TAB, {VK_SHIFT});
  PumpFor(30);
  EXPECT_EQ(::GetFocus(), edit->Handle());
}

// Over a link the cursor is the hand and the link hints its HREF;
// press and release 3 pixels apart click it, 4 pixels apart do not. The provider refuses
// every URL, so a click only reports the URL.
TEST_F(HtmlPanel, HotLinkCursorHintAndClickThreshold) {
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  HWND window = Page()->Handle();
  POINT link = LinkPoint();
  guidriver::MoveMouseToClient(window, {link.x, link.y + 1});
  PumpFor(30);
  guidriver::MoveMouseToClient(window, link);
  ASSERT_TRUE(PumpUntil([&] { return panel->HotURL() == "zwei"; }, 2000)) << panel->HotURL();
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_HAND));
  ASSERT_TRUE(PumpUntil([&] { return Page()->HintVisible(); }, 2000));
  EXPECT_EQ(Page()->HintText(), "zwei");  // a link hints its HREF

  PressAndRelease(link, {link.x + 4, link.y});
  EXPECT_TRUE(hot_clicks.empty());
  PressAndRelease(link, {link.x + 3, link.y});
  ASSERT_EQ(hot_clicks, std::vector<std::string>{"zwei"});
  EXPECT_EQ(pages->requests["zwei"], 0);

  // Away from the links: the default cursor, no hot URL; a click there is a plain click.
  guidriver::MoveMouseToClient(window, {300, 200});
  ASSERT_TRUE(PumpUntil([&] { return panel->HotURL().empty(); }, 2000));
  EXPECT_NE(::GetCursor(), ::LoadCursorA(nullptr, IDC_HAND));
  int before = clicks;
  PressAndRelease({300, 200}, {301, 200});
  EXPECT_EQ(clicks, before + 1);
}

// The link under the mouse is drawn in the active-link colour, and the link that was hot
// before goes back to the link colour: each change repaints both links' rectangles (and
// only those), the text between them untouched.
TEST_F(HtmlPanel, TheHotLinkIsDrawnHotAndTheOldOneNotAnyMore) {
  pages->pages["farben"] =
      "<html><body link=\"#0000ff\" alink=\"#ff0000\"><p><a href=\"eins\">Erster Verweis</a></p>"
      "<p>Text dazwischen</p><p><a href=\"zwei\">Zweiter Verweis</a></p></body></html>";
  Open("http://test/farben");
  ASSERT_NE(Page(), nullptr);
  HWND window = Page()->Handle();
  ::UpdateWindow(window);
  TIpHtml& html = panel->TopFrame()->Html();
  ASSERT_EQ(html.AnchorList.size(), 2u);
  std::vector<RECT> links;
  for (TIpHtmlNodeA* anchor : html.AnchorList) {
    std::span<const THtmlRect> areas = anchor->AreaList();
    ASSERT_FALSE(areas.empty());
    links.push_back(RECT{areas.front().left, areas.front().top, areas.front().right, areas.front().bottom});
  }
  // The pixels of a link's rectangle in red (the active colour) and in blue (a link's).
  struct Colours {
    int red = 0, blue = 0;
  };
  auto colours = [&](const RECT& r) {
    guidriver::ScreenImage image(window, r);
    Colours found;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = image.Pixel(x, y);
        if (GetRValue(c) > 160 && GetGValue(c) < 96 && GetBValue(c) < 96) ++found.red;
        if (GetBValue(c) > 160 && GetRValue(c) < 96 && GetGValue(c) < 96) ++found.blue;
      }
    }
    return found;
  };
  auto hover = [&](size_t k, const char* url) {
    POINT at{(links[k].left + links[k].right) / 2, (links[k].top + links[k].bottom) / 2};
    guidriver::MoveMouseToClient(window, at);
    EXPECT_TRUE(PumpUntil([&] { return panel->HotURL() == url; }, 2000)) << panel->HotURL();
    ::UpdateWindow(window);
    PumpFor(30);
  };
  Colours first = colours(links[0]), second = colours(links[1]);
  EXPECT_GT(first.blue, 0);
  EXPECT_GT(second.blue, 0);
  EXPECT_EQ(first.red + second.red, 0);

  hover(0, "eins");
  first = colours(links[0]);
  second = colours(links[1]);
  EXPECT_GT(first.red, 0);
  EXPECT_EQ(first.blue, 0);
  EXPECT_GT(second.blue, 0);
  EXPECT_EQ(second.red, 0);

  hover(1, "zwei");
  guidriver::SaveScreenshot("hot-link-second", window, Page()->ClientRect());
  first = colours(links[0]);
  second = colours(links[1]);
  EXPECT_GT(first.blue, 0);
  EXPECT_EQ(first.red, 0);
  EXPECT_GT(second.red, 0);
  EXPECT_EQ(second.blue, 0);

  guidriver::MoveMouseToClient(window, {links[1].right + 150, links[1].bottom + 60});
  EXPECT_TRUE(PumpUntil([&] { return panel->HotURL().empty(); }, 2000));
  ::UpdateWindow(window);
  PumpFor(30);
  EXPECT_EQ(colours(links[0]).red + colours(links[1]).red, 0);
  EXPECT_GT(colours(links[1]).blue, 0);
}

// A link around a server-side map picture: hot tracking names the point on the picture
// after the HREF, and a click hands on that same URL.
TEST_F(HtmlPanel, ServerSideMapClickHandsOnThePoint) {
  pages->pages["karte"] = "<p><a href=\"ziel\"><img src=\"fehlt.png\" ismap width=40 height=30></a></p>";
  Open("http://test/karte");
  ASSERT_NE(Page(), nullptr);
  ::UpdateWindow(Page()->Handle());
  TIpHtml& html = panel->TopFrame()->Html();
  TIpHtmlNodeIMG* image = nullptr;
  html.HtmlNode->EnumChildren(
      [&image](TIpHtmlNode* node, void*) {
        if (image == nullptr) image = dynamic_cast<TIpHtmlNodeIMG*>(node);
      },
      nullptr);
  ASSERT_NE(image, nullptr);
  THtmlRect r = image->Element->Box;
  POINT at{r.left + 7, r.top + 5};
  guidriver::MoveMouseToClient(Page()->Handle(), at);
  ASSERT_TRUE(PumpUntil([&] { return panel->HotURL() == "ziel?7,5"; }, 2000)) << panel->HotURL();
  PressAndRelease(at, at);
  EXPECT_EQ(hot_clicks, std::vector<std::string>{"ziel?7,5"});
}

// The hot node and the element under the mouse belong to the document shown: when another
// page replaces it, the panel answers neither any more (nor the old hot URL).
TEST_F(HtmlPanel, HotNodeAndCurrentElementGoWithTheirPage) {
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  HWND window = Page()->Handle();
  POINT link = LinkPoint();
  // Over the words of a paragraph further down, then over the link.
  for (int y = link.y + 14; y < 200 && panel->CurElement() == nullptr; y += 2) {
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(panel->MarginWidth + 3, y));
  }
  ASSERT_NE(panel->CurElement(), nullptr);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(link.x, link.y));
  ASSERT_NE(panel->HotNode(), nullptr);
  ASSERT_NE(panel->CurElement(), nullptr);
  ASSERT_EQ(panel->HotURL(), "zwei");
  panel->OpenURL("zwei");
  EXPECT_EQ(panel->CurURL(), "http://test/zwei");
  EXPECT_EQ(panel->HotNode(), nullptr);
  EXPECT_EQ(panel->CurElement(), nullptr);
  EXPECT_EQ(panel->HotURL(), "");
}

// A provider that handles the links opens them: the second page replaces the first and the
// history records where the panel was; another content type goes to OnHotClick instead.
TEST_F(HtmlPanel, HandledLinkOpensAndOtherTypesAreHandedOn) {
  pages->provider->HandledProtocols().Add("HTTP");
  pages->types["bild.zip"] = "application/zip";
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  // The window, not the object: a new page's panel may take the memory of the old one.
  HWND first = Page()->Handle();
  PressAndRelease(LinkPoint(), LinkPoint());
  ASSERT_TRUE(PumpUntil([&] { return panel->CurURL() == "http://test/zwei"; }, 2000)) << panel->CurURL();
  ASSERT_NE(Page(), nullptr);
  EXPECT_NE(Page()->Handle(), first);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(pages->requests["zwei"], 1);
  EXPECT_TRUE(hot_clicks.empty());
  ASSERT_GE(panel->HistoryURLs().Count(), 1);
  EXPECT_EQ(panel->HistoryURLs()[panel->HistoryIndex()], "http://test/start");

  panel->OpenURL("bild.zip");
  EXPECT_EQ(hot_clicks, std::vector<std::string>{"http://test/bild.zip"});
  EXPECT_EQ(panel->CurURL(), "http://test/zwei");
  EXPECT_THROW(panel->OpenURL("fehlt"), EIpHtmlException);
  EXPECT_EQ(panel->CurURL(), "http://test/zwei");
}

// Two framesets that include each other stop at the cap of nested frames; a target names
// one frame, which alone loads the page.
TEST_F(HtmlPanel, FramesetsThatIncludeEachOtherStopAtTheCap) {
  pages->pages["a"] = "<frameset cols=\"50%,50%\"><frame src=\"b\" name=\"links\"><frame src=\"b\"></frameset>";
  pages->pages["b"] = "<frameset rows=\"50%,50%\"><frame src=\"a\"><frame src=\"a\"><iframe src=\"a\"></iframe></frameset>";
  Open("http://test/a");
  ASSERT_NE(panel->TopFrame(), nullptr);
  EXPECT_LE(panel->LiveFrameCount(), TIpHtmlFrame::kMaxFrames);
  EXPECT_EQ(panel->TopFrame()->ChildFrameCount(), 2);
  int depth = 0;
  for (TIpHtmlFrame* frame = panel->TopFrame(); frame != nullptr && frame->ChildFrameCount() > 0;
       frame = frame->ChildFrame(0)) {
    ++depth;
  }
  EXPECT_LE(depth, TIpHtmlFrame::kMaxFrameDepth + 1);

  pages->pages["c"] = "<frameset cols=\"120,*\"><frame src=\"zwei\" name=\"links\"><frame src=\"start\" name=\"rechts\"></frameset>";
  Open("http://test/c");
  ASSERT_EQ(panel->TopFrame()->ChildFrameCount(), 2);
  TIpHtmlFrame* right = panel->TopFrame()->FindFrame("RECHTS");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->CurURL, "http://test/start");
  TIpHtmlFrame* top = panel->TopFrame();
  panel->OpenTarget("rechts", "zwei");
  EXPECT_EQ(panel->TopFrame(), top);
  EXPECT_EQ(right->CurURL, "http://test/zwei");
}

// A deferred load (a form submission) whose frame is freed before the message arrives is
// dropped: the replaced frame is never touched.
TEST_F(HtmlPanel, DeferredLoadIntoAFreedFrameIsDropped) {
  Open("http://test/start");
  TIpHtmlFrame* old = panel->TopFrame();
  ASSERT_NE(old, nullptr);
  old->OpenURL("zwei", true);
  Open("http://test/start");  // frees the old top frame, pumping messages meanwhile
  PumpFor(50);
  EXPECT_EQ(pages->requests["zwei"], 0);
  EXPECT_EQ(panel->CurURL(), "http://test/start");

  // Deferred into a live frame, it loads.
  panel->TopFrame()->OpenURL("zwei", true);
  ASSERT_TRUE(PumpUntil([&] { return pages->requests["zwei"] == 1; }, 2000));
  EXPECT_EQ(panel->TopFrame()->CurURL, "http://test/zwei");
}

// Dragging over the text selects it; Ctrl+C puts the selected text on the clipboard.
TEST_F(HtmlPanel, DragSelectsAndCtrlCCopies) {
  Open("http://test/start");
  ASSERT_NE(Page(), nullptr);
  POINT link = LinkPoint();
  // From left of the first paragraph after the links down into the second one.
  POINT start{panel->MarginWidth - 4, link.y + 40}, end{200, link.y + 85};
  Drag({start, {start.x + 50, start.y + 20}, end});
  EXPECT_TRUE(hot_clicks.empty());
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  guidriver::PressKey('C', {VK_CONTROL});
  PumpFor(60);
  std::string copied;
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
      if (const char* text = static_cast<const char*>(::GlobalLock(data))) {
        copied = text;
        ::GlobalUnlock(data);
      }
    }
    ::CloseClipboard();
  }
  EXPECT_NE(copied.find("Absatz 0"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("Zweite"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("Absatz 5"), std::string::npos) << copied;
}

// A picture from the provider (a PNG through the registered decoder) with an image map: the
// mouse over a rectangle area makes its HREF hot; a polygon of 20000 points is cut to its
// bound and still answers; a picture the provider does not have shows the default one.
TEST_F(HtmlPanel, PicturesFromTheProviderAndImageMaps) {
  RegisterPngPictureFormat();
  std::string polygon = "0,16,32,16,32,32";
  for (int i = 0; i < 20000; ++i) polygon += ",0,32";
  pages->pages["bild"] =
      "<p><img src=\"bild.png\" usemap=\"#karte\" border=0><img src=\"fehlt.png\" width=40 height=30></p>"
      "<map name=\"karte\"><area shape=rect coords=\"0,0,32,15\" href=\"oben\">"
      "<area shape=poly coords=\"" + polygon + "\" href=\"unten\"></map>";
  std::vector<std::string> asked;
  pages->provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [&asked](TIpHtmlNode*, const std::string& url, TPicture*& picture) {
        asked.push_back(url);
        if (url.find("bild.png") == std::string::npos) return;
        picture = new TPicture;
        picture->LoadFromFile(std::string("Z:") + HTML_PANEL_PNG);
      });
  Open("http://test/bild");
  ASSERT_NE(Page(), nullptr);
  ::UpdateWindow(Page()->Handle());
  PumpFor(50);
  TIpHtml& html = panel->TopFrame()->Html();
  ASSERT_EQ(html.MapImgList.size(), 1u);
  TIpHtmlNodeIMG* image = html.MapImgList.front();
  ASSERT_NE(image->Picture, nullptr);
  EXPECT_FALSE(html.IsDefaultPicture(image->Picture));
  EXPECT_EQ(image->Picture->Width(), 32);
  EXPECT_EQ(asked.size(), 2u);

  THtmlRect r = image->PictureRect;
  HWND window = Page()->Handle();
  guidriver::MoveMouseToClient(window, {r.left + 8, r.top + 6});
  ASSERT_TRUE(PumpUntil([&] { return panel->HotURL() == "oben"; }, 2000)) << panel->HotURL();
  guidriver::MoveMouseToClient(window, {r.left + 26, r.top + 20});
  ASSERT_TRUE(PumpUntil([&] { return panel->HotURL() == "unten"; }, 2000)) << panel->HotURL();
  // Its pixels are the picture's: not the white of the page.
  guidriver::ScreenImage shot(window, RECT{r.left, r.top, r.left + 32, r.top + 32});
  EXPECT_NE(shot.Pixel(20, 4), RGB(255, 255, 255));
  // The default picture stands in for the missing one; its transparent colour never shows.
  RECT client = Page()->ClientRect();
  guidriver::ScreenImage page(window, client);
  int key_pixels = 0;
  for (int y = 0; y < page.Height(); ++y) {
    for (int x = 0; x < page.Width(); ++x) key_pixels += page.Pixel(x, y) == RGB(255, 0, 255);
  }
  EXPECT_EQ(key_pixels, 0);
}

namespace {

// An 8 x 8 tile: red in the top-left quarter, blue elsewhere.
TPicture* TilePicture() {
  return html_test::QuarteredPicture(8, 8, static_cast<TColor>(RGB(0, 0, 255)), static_cast<TColor>(RGB(255, 0, 0)));
}

// Two frames, red and green, shown in turn; each drawing copies the frame shown and records
// it with the window of the canvas it went to.
class TFlashingAnimation : public TIpAnimatedGraphic {
 public:
  void SaveToStream(TStream&) override {}
  TFlashingAnimation() {
    SetWidth(24);
    SetHeight(24);
    for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 255, 0)}) {
      auto* frame = new TIpAnimationFrame;
      frame->Bitmap->SetSize(24, 24);
      frame->Bitmap->Canvas().Brush.SetColor(static_cast<TColor>(colour));
      frame->Bitmap->Canvas().FillRect(RECT{0, 0, 24, 24});
      frame->Delay = 5;
      Images().Add(frame);
    }
    NumFrames = 2;
    ShowFrame(0);
  }
  void Draw(TCanvas& canvas, const RECT& r) override {
    TIpAnimatedGraphic::Draw(canvas, r);
    canvas.CopyRect(r, Bitmap().Canvas(), RECT{0, 0, 24, 24});
    draws.push_back({CurrentFrame(), ::WindowFromDC(canvas.Handle())});
  }
  struct Drawing {
    int frame;
    HWND window;
  };
  std::vector<Drawing> draws;
};

}  // namespace

// The BODY's background picture comes from the provider and is tiled behind the page from
// its top-left corner.
TEST_F(HtmlPanel, BackgroundPictureFromTheProvider) {
  pages->pages["hintergrund"] = "<body background=\"kachel.bmp\"><p>Hallo</p></body>";
  std::vector<std::string> asked;
  pages->provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [&asked](TIpHtmlNode*, const std::string& url, TPicture*& picture) {
        asked.push_back(url);
        if (url.find("kachel.bmp") != std::string::npos) picture = TilePicture();
      });
  Open("http://test/hintergrund");
  ASSERT_NE(Page(), nullptr);
  ::UpdateWindow(Page()->Handle());
  PumpFor(50);
  EXPECT_EQ(asked, (std::vector<std::string>{"kachel.bmp"}));  // relative: no BASE
  RECT client = Page()->ClientRect();
  guidriver::ScreenImage shot(Page()->Handle(), client);
  guidriver::SaveScreenshot("html_panel_background", Page()->Handle(), client);
  struct Spot {
    int x, y;
    COLORREF colour;
  } spots[] = {{1, 1, RGB(255, 0, 0)}, {5, 1, RGB(0, 0, 255)}, {9, 9, RGB(255, 0, 0)}, {13, 13, RGB(0, 0, 255)},
               {client.right - 20, client.bottom - 20, (client.right - 20) % 8 < 4 && (client.bottom - 20) % 8 < 4
                                                           ? RGB(255, 0, 0)
                                                           : RGB(0, 0, 255)}};
  for (const Spot& s : spots) EXPECT_EQ(shot.Pixel(s.x, s.y), s.colour) << s.x << "," << s.y;
  EXPECT_TRUE(shot.Ink(panel->MarginWidth, 0, 120, 60));  // the text on top
}

// An animated picture is drawn onto the window after the page; the frames its timer shows
// later go onto the same window, through a canvas that is still there.
TEST_F(HtmlPanel, AnimatedPictureFramesGoOnTheWindow) {
  TFlashingAnimation* animation = nullptr;
  pages->pages["animiert"] = "<p><img src=\"blinkt\" border=0></p>";
  pages->provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [&animation](TIpHtmlNode*, const std::string&, TPicture*& picture) {
        auto graphic = std::make_unique<TFlashingAnimation>();
        animation = graphic.get();
        picture = new TPicture;
        picture->SetGraphic(std::move(graphic));
      });
  Open("http://test/animiert");
  ASSERT_NE(Page(), nullptr);
  HWND window = Page()->Handle();
  ::UpdateWindow(window);
  PumpFor(50);
  ASSERT_NE(animation, nullptr);
  // Once the second frame shows, it stays.
  animation->OnBeforeFrameChange = [](TIpAnimatedGraphic*, int current, int&, TIpAnimationFrameList*, bool& change) {
    if (current == 1) change = false;
  };
  // The paint itself, then frames from the timer.
  ASSERT_TRUE(PumpUntil(
      [&] {
        int later = 0;
        for (const auto& d : animation->draws) later += d.frame == 1 ? 1 : 0;
        return later >= 1;
      },
      5000))
      << animation->draws.size();
  for (const auto& d : animation->draws) EXPECT_EQ(d.window, window) << d.frame;
  TIpHtmlNodeIMG* image = panel->TopFrame()->Html().ImageNodes.at(0);
  THtmlRect r = image->PictureRect;
  guidriver::SaveScreenshot("html_panel_animation", window, RECT{0, 0, 200, 80});
  guidriver::ScreenImage shot(window, RECT{r.left, r.top, r.left + 24, r.top + 24});
  EXPECT_EQ(shot.Pixel(r.left + 12, r.top + 12), RGB(0, 255, 0));
  // A new page frees the picture; nothing draws on the window any more.
  Open("http://test/zwei");
  PumpFor(300);
}

// The document asks the provider whether a URL is there, relative to the page; a local
// anchor is always there.
TEST_F(HtmlPanel, DocumentChecksURLsWithTheProvider) {
  Open("http://test/start");
  TIpHtml& html = panel->TopFrame()->Html();
  EXPECT_TRUE(html.CheckURL("zwei"));
  EXPECT_TRUE(html.CheckURL("http://test/zwei"));
  EXPECT_FALSE(html.CheckURL("fehlt"));
  EXPECT_TRUE(html.CheckURL("#mitte"));
}

// A FRAME with a FRAMEBORDER gets a single border of that width in the window-frame colour
// around its page; one with FRAMEBORDER 0 none. An IFRAME's border is one pixel.
TEST_F(HtmlPanel, FramesHaveASingleBorderOfTheirWidth) {
  pages->pages["rahmen"] =
      "<frameset cols=\"150,*\"><frame src=\"innen\" frameborder=3><frame src=\"zwei\" frameborder=0></frameset>";
  pages->pages["innen"] = "<p>links</p><iframe src=\"zwei\" width=100 height=50></iframe>";
  Open("http://test/rahmen");
  TIpHtmlFrame* top = panel->TopFrame();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->FramesetPanelCount(), 2);
  TPanel* frameset = top->FramesetPanel();
  ::UpdateWindow(frameset->Handle());
  TIpHtmlFrame* left = top->ChildFrame(0);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(left->HtmlPanel(), nullptr);
  ::UpdateWindow(left->HtmlPanel()->Handle());
  PumpFor(100);
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME), page = RGB(255, 255, 255);
  RECT client = frameset->ClientRect();
  guidriver::SaveScreenshot("html_panel_frame_borders", frameset->Handle(), client);
  guidriver::ScreenImage shot(frameset->Handle(), client);
  const int middle = client.bottom / 2;
  for (int x = 0; x < 3; ++x) EXPECT_EQ(shot.Pixel(x, middle), frame) << x;
  EXPECT_EQ(shot.Pixel(3, middle), page);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(shot.Pixel(75, y), frame) << y;
  EXPECT_EQ(shot.Pixel(75, 3), page);
  EXPECT_EQ(shot.Pixel(147, middle), frame);
  EXPECT_EQ(shot.Pixel(146, middle), page);
  // The right frame's page reaches its panel's edges.
  EXPECT_EQ(shot.Pixel(150, middle), page);
  EXPECT_EQ(shot.Pixel(200, 0), page);

  auto* iframe = dynamic_cast<TIpHtmlNodeIFRAME*>(left->Html().ControlList.at(0));
  ASSERT_NE(iframe, nullptr);
  ASSERT_NE(iframe->FControl, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(iframe->FControl->Handle()) != FALSE; }, 2000));
  HWND box = iframe->FControl->Handle();
  ::UpdateWindow(box);
  PumpFor(50);
  RECT inner;
  ::GetClientRect(box, &inner);
  EXPECT_EQ(inner.right, 100);
  EXPECT_EQ(inner.bottom, 50);
  guidriver::ScreenImage framed(box, inner);
  EXPECT_EQ(framed.Pixel(0, 25), frame);
  EXPECT_EQ(framed.Pixel(50, 0), frame);
  EXPECT_EQ(framed.Pixel(99, 25), frame);
  EXPECT_EQ(framed.Pixel(50, 49), frame);
  EXPECT_EQ(framed.Pixel(1, 25), page);
  EXPECT_EQ(framed.Pixel(1, 48), page);
}

// The history does not look at its first entry: the same page opened three times stands
// there twice, and then no more.
TEST_F(HtmlPanel, HistoryLooksForTheSameEntryOnlyAfterTheFirst) {
  Open("http://test/start");
  EXPECT_EQ(panel->HistoryURLs().Count(), 0);
  Open("http://test/start");
  Open("http://test/start");
  ASSERT_EQ(panel->HistoryURLs().Count(), 2);
  EXPECT_EQ(panel->HistoryURLs()[0], "http://test/start");
  EXPECT_EQ(panel->HistoryURLs()[1], "http://test/start");
  EXPECT_EQ(panel->HistoryIndex(), 1);
  Open("http://test/start");
  EXPECT_EQ(panel->HistoryURLs().Count(), 2);
  Open("http://test/zwei");
  Open("http://test/start");
  ASSERT_EQ(panel->HistoryURLs().Count(), 3);
  EXPECT_EQ(panel->HistoryURLs()[2], "http://test/zwei");
  EXPECT_EQ(panel->HistoryTargets()[2], "");
}

namespace {

// A form that frees itself when it is closed, and tells when it goes.
class TClosingForm : public TForm {
 public:
  explicit TClosingForm(bool& freed) : TForm(nullptr), freed_(freed) {
    OnClose = TCloseEvent::FromCallable([](TObject*, TCloseAction& action) { action = TCloseAction::caFree; });
  }
  ~TClosingForm() override { freed_ = true; }

 private:
  bool& freed_;
};

}  // namespace

// The page's provider queues the close of its form while a frame of the page loads (an
// IFRAME before another one, a frame before a frameset in a frame): the load ends whole,
// the page is opened, and only then the form closes and is freed.
TEST_F(HtmlPanel, FormClosedWhileAFrameLoadsGoesAfterTheLoad) {
  struct Case {
    const char* name;
    const char* page;
  } cases[] = {
      {"iframe", "<p>vorher <iframe src=\"innen\"></iframe> nachher</p><p><iframe src=\"zwei\"></iframe></p>"},
      {"frameset", "<frameset rows=\"50%,50%\"><frame src=\"innen\"><frame src=\"tief\"></frameset>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool freed = false;
    auto* closing = new TClosingForm(freed);
    closing->SetBounds(100, 100, 300, 200);
    PageProvider served(closing);
    served.pages["seite"] = c.page;
    served.pages["innen"] = "<p>innen</p>";
    served.pages["zwei"] = "<p>zwei</p>";
    served.pages["tief"] = "<frameset cols=\"50%,50%\"><frame src=\"zwei\"><frame src=\"zwei\"></frameset>";
    auto* view = new TIpHtmlPanel(closing);
    view->SetParent(closing);
    view->SetAlign(TAlign::alClient);
    view->SetDataProvider(served.provider);
    HWND window = closing->Handle();
    int opened = 0;
    bool freed_when_opened = false;
    view->OnDocumentOpen = TNotifyEvent::FromCallable([&](TObject*) {
      ++opened;
      freed_when_opened = freed;
    });
    closing->Show();
    PumpFor(30);
    // The inner page's request queues the close.
    served.provider->OnGetHtml = TIpGetHtmlDataEvent::FromCallable(
        [&served, window](TObject*, const std::string& url, TIpFormDataEntity*, TStream*& stream) {
          std::string name = PageProvider::Name(url);
          if (name == "innen") ::PostMessageW(window, WM_CLOSE, 0, 0);
          auto memory = std::make_unique<TMemoryStream>();
          memory->WriteString(served.pages[name]);
          memory->SetPosition(0);
          stream = memory.release();
        });
    view->OpenURL("http://test/seite");
    ASSERT_FALSE(freed) << "the form was freed while its page loaded";
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(freed_when_opened);
    EXPECT_GE(view->LiveFrameCount(), 3);
    ASSERT_TRUE(PumpUntil([&] { return freed; }, 3000)) << "the close never came";
    EXPECT_FALSE(::IsWindow(window));
  }
}
