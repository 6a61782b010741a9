/*
 * Exercises the tray icon component on real windows: its callback messages, minimising and closing
 * of the owner form, the frame it shows, loading from a form resource, and creation and
 * destruction. Most tests share a fixture that shows a form, creates the icon with the form as
 * owner and calls Loaded, after which messages are sent straight to its callback window. Pictures
 * are compared by drawing the shown icon and reading one pixel, so the test images are plain
 * colours. Only one tray icon may exist at a time, so each test has to let go of its own before
 * the next begins.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls_classes.h"
#include "controls/tray_icon.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/imagelist.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"

namespace {

// The colour in the middle of an icon drawn 16 by 16 pixels.
COLORREF CentreOf(HICON icon) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, because a new memory DC holds a monochrome
  // bitmap and one matching it would lose the colour.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  // The pixel has to be read while the bitmap is still selected; the old one then goes back in,
  // since a bitmap should not be deleted while a DC holds it.
  COLORREF colour = ::GetPixel(dc, 8, 8);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

// An icon file of one 16 by 16 image, 32 bits a pixel, all of one colour.
std::string SolidIconFile(COLORREF colour) {
  // Both helpers append the value's bytes as they lie in memory, which on Windows is the
  // little-endian order the icon format wants.
  auto put16 = [](std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  std::string file;
  put16(file, 0);
  put16(file, 1);  // an icon
  put16(file, 1);  // one image
  file += '\x10';
  file += '\x10';
  file += '\0';
  file += '\0';
  put16(file, 1);
  put16(file, 32);
  // Size of the image data: 40 bytes of header, 1024 of colour and 64 of mask, 1128 in all. A mask
  // row has 16 bits, which are padded to 4 bytes.
  put32(file, 40 + 16 * 16 * 4 + 16 * 4);
  // Offset of the image data: 6 bytes of file header plus one directory entry of 16 bytes. A
  // second entry would move it.
  put32(file, 22);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = 16;
  header.biHeight = 32;  // colour and mask
  header.biPlanes = 1;
  header.biBitCount = 32;
  file.append(reinterpret_cast<const char*>(&header), sizeof(header));
  for (int i = 0; i < 16 * 16; ++i) {
    // Pixels are stored blue, green, red, alpha, so RGB(0, 128, 0) becomes 00 80 00 FF. The alpha
    // of FF makes each pixel opaque.
    file += static_cast<char>(GetBValue(colour));
    file += static_cast<char>(GetGValue(colour));
    file += static_cast<char>(GetRValue(colour));
    file += '\xFF';
  }
  file.append(16 * 4, '\0');  // the mask: every pixel drawn
  return file;
}

// Bytes as a form resource stores them.
std::string Hex(const std::string& bytes) {
  std::string hex;
  // Going through unsigned char keeps bytes from 80 up from turning negative. Two digits for each
  // byte keep the total even, which the form reader insists on.
  for (unsigned char c : bytes) hex += IntToHex(c, 2);
  return hex;
}

// A subclass of the owner form put on top of the tray icon's, through the system's chain
// as the status bar's hook does, or by replacing the window procedure.
LRESULT CALLBACK CountingSubclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // The data value is the address of the caller's counter, which therefore has to outlive the
  // subclass.
  ++*reinterpret_cast<int*>(data);
  return ::DefSubclassProc(hwnd, msg, wparam, lparam);
}
// A plain window procedure gets no user data, so the previous procedure and the call count are
// kept in globals.
WNDPROC g_replaced_procedure = nullptr;
int g_replacing_calls = 0;
LRESULT CALLBACK ReplacingProcedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  ++g_replacing_calls;
  // The previous procedure goes through CallWindowProcW because the value SetWindowLongPtrW
  // returns may be a handle instead of a callable address.
  return ::CallWindowProcW(g_replaced_procedure, hwnd, msg, wparam, lparam);
}

// Two 16 by 16 images: red, then blue.
TImageList* RedAndBlueImages(TComponent* owner) {
  // The strip is 32 pixels wide and the list's images 16, so a single Add cuts it into index 0,
  // red, and index 1, blue. The owner passed in is responsible for freeing the list.
  auto* images = new TImageList(owner);
  images->SetSize(16, 16);
  TBitmap strip;
  strip.SetSize(32, 16);
  strip.Canvas().Brush.SetColor(clRed);
  RECT left{0, 0, 16, 16};
  strip.Canvas().FillRect(left);
  strip.Canvas().Brush.SetColor(clBlue);
  RECT right{16, 0, 32, 16};
  strip.Canvas().FillRect(right);
  images->Add(strip, nullptr);
  return images;
}

// A form with the tray icon the main window has: minimise to the tray, close normally.
class TrayIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    tray = new TStTrayIcon(form.get());
    tray->MinimizeToTray = true;
    tray->CloseToTray = false;
    form->Show();
    tray->Loaded();  // as after reading the form resource: the icon is added
  }
  // The form owns the tray icon, so freeing the form frees both and lets the next SetUp construct
  // an icon without an error.
  void TearDown() override { form.reset(); }

  // What the notification area sends when the user acts on the icon.
  void Notify(UINT message, LPARAM mouse_message) {
    ::SendMessageW(tray->CallbackWindow(), message, 2, mouse_message);
    // Anything posted in response to the callback is handled here, before the test looks at the
    // result.
    Application->ProcessMessages();
  }

  std::unique_ptr<TForm> form;
  TStTrayIcon* tray = nullptr;
};

TEST_F(TrayIcon, OnlyItsCallbackMessageIsAClickAndTheShiftStateIsTheKeyboards) {
  std::vector<TShiftState> clicks;
  tray->OnClick = TTrayClickEvent::FromCallable([&](TObject*, TMouseButton, TShiftState shift) { clicks.push_back(shift); });
  Notify(WM_USER + 1, WM_LBUTTONDOWN);
  EXPECT_TRUE(clicks.empty());
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit marks a key as held down. SetKeyboardState changes the state this thread sees, so
  // no real key press is needed; the bit is cleared again before the second click.
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  Notify(kTrayCallbackMessage, WM_LBUTTONDOWN);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  Notify(kTrayCallbackMessage, WM_MBUTTONDOWN);
  // The icon id in wParam (2) is no shift state.
  EXPECT_EQ(clicks, (std::vector<TShiftState>{ssShift, 0}));
}

TEST_F(TrayIcon, MinimiseHidesToTheTrayAndADoubleClickRestoresUnlessTheHandlerSaysNo) {
  ASSERT_TRUE(tray->IconAdded());
  bool restore = false;
  // The handler captures restore by reference, so changing the variable later changes its answer
  // to the second double click.
  tray->OnDblClick = TTrayDblClickEvent::FromCallable(
      [&](TObject*, TMouseButton, TShiftState, bool& restore_app) { restore_app = restore; });
  ::SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  // Hidden and not iconic: the minimise command was replaced by hiding, not carried out first.
  EXPECT_FALSE(::IsIconic(form->Handle()));
  Notify(kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  restore = true;
  Notify(kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(::IsWindowVisible(form->Handle()));
}

// CloseToTray is false in the fixture, so the menu's Close item really closes the form. A refused
// query leaves it visible; an accepted one hides it, while the form object itself lives on until
// TearDown.
TEST_F(TrayIcon, CloseGoesThroughTheOwnersCloseQuery) {
  bool allow = false;
  form->OnCloseQuery = TCloseQueryEvent::FromCallable([&](TObject*, bool& can_close) { can_close = allow; });
  TMenuItem* close = tray->PopupMenu()->Items().Items(0);
  ASSERT_EQ(close->Caption(), "&Close");
  close->Click();
  Application->ProcessMessages();
  EXPECT_TRUE(form->Visible());
  allow = true;
  close->Click();
  Application->ProcessMessages();
  EXPECT_FALSE(form->Visible());
}

TEST_F(TrayIcon, OnePerApplicationAndTheTipIsCutTo63Characters) {
  // The fixture's icon already counts as the one allowed, even though this one has no owner.
  EXPECT_THROW(TStTrayIcon second(nullptr), EStTrayIconError);
  tray->SetHint(std::string(70, 'x'));
  EXPECT_EQ(tray->TipText(), std::string(63, 'x'));
}

TEST_F(TrayIcon, FreedUnderAnotherSubclassItLeavesTheOwnersProcedureWhole) {
  enum class Kind { kSystemChain, kReplacedProcedure };
  // The first pass uses the fixture's icon. It deletes that icon and leaves the window minimised,
  // so the second pass makes a new icon and shows the window normally before it starts.
  for (Kind kind : {Kind::kSystemChain, Kind::kReplacedProcedure}) {
    const char* what = kind == Kind::kSystemChain ? "system chain" : "replaced procedure";
    if (!tray) {
      tray = new TStTrayIcon(form.get());
      tray->MinimizeToTray = true;
      tray->Loaded();
    }
    ::ShowWindow(form->Handle(), SW_SHOWNORMAL);
    HWND window = form->Handle();
    int chained = 0;
    g_replacing_calls = 0;
    if (kind == Kind::kSystemChain) {
      ASSERT_TRUE(::SetWindowSubclass(window, &CountingSubclass, 7, reinterpret_cast<DWORD_PTR>(&chained)));
    } else {
      // The call returns the procedure that was in place, and ReplacingProcedure forwards to it.
      // It must be kept until the window gets it back at the end of the pass.
      g_replaced_procedure = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReplacingProcedure)));
    }
    // The icon goes while another hook sits above its own. Simply putting back a procedure saved
    // earlier would cut off the upper hook, which the call count below would reveal.
    delete tray;
    tray = nullptr;
    int queries = 0;
    form->OnCloseQuery = TCloseQueryEvent::FromCallable([&](TObject*, bool& can_close) {
      ++queries;
      // Refusing the close keeps the window alive for the minimise command that follows.
      can_close = false;
    });
    // The form's own procedure answers: its close query runs, and a minimise minimises.
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(queries, 1) << what;
    ASSERT_TRUE(::IsWindow(window)) << what;
    ::SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // With the tray icon gone, minimising must give an ordinary iconic window instead of a hidden
    // one.
    EXPECT_TRUE(::IsIconic(window)) << what;
    EXPECT_GT(kind == Kind::kSystemChain ? chained : g_replacing_calls, 0) << what;
    if (kind == Kind::kSystemChain) {
      ::RemoveWindowSubclass(window, &CountingSubclass, 7);
    } else {
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_replaced_procedure));
    }
    // The handler refers to queries, which ends with this pass, so it is removed before the form
    // can call it again.
    form->OnCloseQuery = nullptr;
  }
}

TEST_F(TrayIcon, ItsPopupMenuFreedLeavesItWithoutAMenu) {
  auto* menu = new TPopupMenu(form.get());
  tray->SetPopupMenu(menu);
  ASSERT_EQ(tray->PopupMenu(), menu);
  // The menu is freed ahead of its owner. The tray icon must drop its pointer, or the next use
  // would reach freed memory.
  delete menu;
  EXPECT_EQ(tray->PopupMenu(), nullptr);
}

TEST_F(TrayIcon, AChosenOrAnimatedFrameShowsOverItsIconAndStoppingShowsTheIconAgain) {
  ASSERT_TRUE(tray->IconAdded());
  tray->LoadIconData(SolidIconFile(RGB(0, 128, 0)));
  tray->SetImages(RedAndBlueImages(form.get()));
  EXPECT_EQ(CentreOf(tray->ShownIcon()), RGB(0, 128, 0)) << "the icon stays over the images";
  // Setting the images alone changes nothing while the tray has its own icon; choosing an index is
  // what brings a frame forward.
  tray->SetImageIndex(1);
  EXPECT_EQ(CentreOf(tray->ShownIcon()), RGB(0, 0, 255)) << "the chosen frame";
  tray->SetInterval(1);
  tray->SetAnimate(true);
  // Each tick waits for the notification area: on a busy machine longer than the next
  // tick is due, and the frames are looked at tick by tick.
  EXPECT_TRUE(PumpEachUntil([&] { return CentreOf(tray->ShownIcon()) == RGB(255, 0, 0); }, 5000)) << "the first frame";
  EXPECT_TRUE(PumpEachUntil([&] { return CentreOf(tray->ShownIcon()) == RGB(0, 0, 255); }, 5000)) << "the next frame";
  tray->SetAnimate(false);
  // Stopping returns to the tray's own green icon, not to the blue frame chosen before the
  // animation started.
  EXPECT_EQ(CentreOf(tray->ShownIcon()), RGB(0, 128, 0)) << "the icon again";
}

// As the form reader leaves a tray icon: properties set while loading, then Loaded.
TEST(TrayIconLoading, WithoutAnIconOfItsOwnItShowsTheChosenFrameOfItsImages) {
  TForm form(nullptr);
  TImageList* images = RedAndBlueImages(&form);
  ASSERT_EQ(images->Count(), 2);
  auto* tray = new TStTrayIcon(&form);
  tray->SetLoading(true);
  // An inactive icon still works out which picture it would show, so this test needs no visible
  // form.
  tray->SetActive(false);
  tray->SetImages(images);
  tray->SetImageIndex(1);
  tray->Loaded();
  EXPECT_EQ(CentreOf(tray->ShownIcon()), RGB(0, 0, 255));
}

TEST(TrayIconLoading, AnimationSetWhileLoadingRunsOnceTheIconIsAdded) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  form.Show();
  TImageList* images = RedAndBlueImages(&form);
  auto* tray = new TStTrayIcon(&form);
  tray->SetLoading(true);
  // Animation is switched on before there are any images, an order a form resource may produce. It
  // has to wait for Loaded, when images, index and interval are all set.
  tray->SetAnimate(true);
  tray->SetImages(images);
  tray->SetImageIndex(1);
  tray->SetInterval(1);
  tray->Loaded();
  ASSERT_TRUE(tray->IconAdded());
  EXPECT_TRUE(PumpEachUntil([&] { return CentreOf(tray->ShownIcon()) == RGB(255, 0, 0); }, 5000)) << "the first frame";
  EXPECT_TRUE(PumpEachUntil([&] { return CentreOf(tray->ShownIcon()) == RGB(0, 0, 255); }, 5000)) << "the next frame";
}

TEST(TrayIconLoading, AnIconStoredInTheFormResourceIsShown) {
  // The reader knows component classes by name, so the tray icon's class must be registered before
  // the text is read.
  RegisterControlsClasses();
  TForm form(nullptr);
  const std::string text = "object F: TForm\n  object TrayIcon: TStTrayIcon\n    Active = False\n    Icon.Data = {\n      " +
                           Hex(SolidIconFile(RGB(0, 128, 0))) + "}\n  end\nend\n";
  // The text names no events and the form has no bound fields, so both tables may be null.
  ReadFormText(form, "TForm", text, nullptr, nullptr);
  auto* tray = dynamic_cast<TStTrayIcon*>(form.FindComponent("TrayIcon"));
  ASSERT_NE(tray, nullptr);
  ASSERT_FALSE(tray->Icon().Empty());
  EXPECT_EQ(CentreOf(tray->ShownIcon()), RGB(0, 128, 0));
}

// While set, the thread's windows cannot be made.
class WindowRefusal {
 public:
  WindowRefusal() : hook_(::SetWindowsHookExW(WH_CBT, &Refuse, nullptr, ::GetCurrentThreadId())) {}
  ~WindowRefusal() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
  }
  bool Set() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK Refuse(int code, WPARAM wparam, LPARAM lparam) {
    // A nonzero result for HCBT_CREATEWND makes Windows abandon the creation. The hook covers this
    // thread alone, and other codes are passed along.
    return code == HCBT_CREATEWND ? 1 : ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
  HHOOK hook_;
};

// A tray icon whose making failed is no tray icon: the next one is made, and it is the
// one of the application.
TEST(TrayIconCreation, AFailedOneLeavesRoomForTheNext) {
  {
    // The refusal lasts only for this block. Its destructor removes the hook, without which the
    // second attempt below would fail as well.
    WindowRefusal refusal;
    ASSERT_TRUE(refusal.Set());
    // The constructor throws because its window cannot be made. It must also give up its claim to
    // be the application's single icon, or the next construction would be rejected.
    EXPECT_ANY_THROW(TStTrayIcon failed(nullptr));
  }
  std::unique_ptr<TStTrayIcon> tray;
  ASSERT_NO_THROW(tray = std::make_unique<TStTrayIcon>(nullptr));
  EXPECT_NE(tray->CallbackWindow(), nullptr);
  EXPECT_THROW(TStTrayIcon second(nullptr), EStTrayIconError);
}

TEST(ShellBase, RegistersTheShellsClipboardFormatForItemLists) {
  const unsigned format = ShellIDListArrayFormat();
  // Zero is what a failed registration returns. Reading the name back from Windows then shows that
  // the number belongs to the shell's own format.
  ASSERT_NE(format, 0u);
  wchar_t name[64] = L"";
  ::GetClipboardFormatNameW(format, name, 64);
  EXPECT_STREQ(name, L"Shell IDList Array");
}

}  // namespace
