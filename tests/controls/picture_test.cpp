/*
 * Tests the picture classes from loading to drawing: the HTML picture with its sources and frames,
 * the cache and container that look pictures up by name, and the JPEG graphic. Pictures are filled
 * from resources, files, streams or form text, then checked through their sizes, stored bytes and
 * drawn pixels. Loading by source or file name fails quietly and leaves the picture empty, while
 * loading from a stream raises an exception. Names and source keys are compared in upper case, and
 * the caller has to supply them that way.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/controls_classes.h"
#include "controls/html_picture.h"
#include "controls/jpeg_image.h"
#include "fixtures.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/picture.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Counts notifications whoever sends them, so a test can tell one event from none or several.
class TChangeCounter : public TObject {
 public:
  void Changed(TObject*) { ++changes; }
  int changes = 0;
};

// A bitmap whose top half is blue and bottom half red, as BMP file bytes.
std::string TwoColourBmp(int size) {
  TBitmap bitmap;
  bitmap.SetSize(size, size);
  bitmap.Canvas().Brush.SetColor(clBlue);
  // FillRect leaves out the bottom edge. For size 4 the split is at row 2: rows 0 and 1 turn blue,
  // rows 2 and 3 red, with no gap or overlap.
  RECT top{0, 0, size, size / 2};
  bitmap.Canvas().FillRect(top);
  bitmap.Canvas().Brush.SetColor(clRed);
  RECT bottom{0, size / 2, size, size};
  bitmap.Canvas().FillRect(bottom);
  TStringStream out;
  bitmap.SaveToStream(out);
  return out.DataString();
}

}  // namespace

TEST(HTMLPicture, MultiFrameGifShowsTheChosenFrame) {
  THTMLPicture picture;
  TChangeCounter frames;
  picture.OnFrameChange = TNotifyEvent(&frames, &TChangeCounter::Changed);
  // Written in lower case: the resource of the upper-cased name.
  picture.LoadFromSource("res://threeFrames");
  EXPECT_EQ(picture.SourceKey(), "RES://THREEFRAMES");
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(picture.FrameCount(), 3);
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(picture.Height(), 6);
  // The display size is that of the whole GIF screen. It stays 8 wide below, even when the chosen
  // frame is only 4 wide.
  EXPECT_EQ(picture.DisplayWidth(), 8);
  EXPECT_EQ(picture.DisplayHeight(), 6);

  picture.SetFrame(2);
  EXPECT_EQ(frames.changes, 1);
  EXPECT_EQ(picture.FrameLeft(), 2);
  EXPECT_EQ(picture.FrameTop(), 3);
  EXPECT_EQ(picture.FrameWidth(), 4);
  EXPECT_EQ(picture.FrameHeight(), 2);
  EXPECT_EQ(picture.DisplayWidth(), 8);

  // Beyond the frame count: the last frame, no error.
  EXPECT_NO_THROW(picture.SetFrame(7));
  // Frame 7 of 3 becomes frame 3, which is 2 wide and sits at left 1.
  EXPECT_EQ(picture.FrameLeft(), 1);
  EXPECT_EQ(picture.FrameWidth(), 2);
  EXPECT_FALSE(picture.Empty());
}

TEST(HTMLPicture, GifWithoutExtensionsAndOtherFormats) {
  THTMLPicture gif;
  gif.LoadFromSource("RES://NOEXTENSION");
  EXPECT_EQ(gif.FrameCount(), 0);
  EXPECT_EQ(gif.Width(), 4);
  // The picture keeps the loaded file's bytes as they were, not a re-encoded copy.
  EXPECT_EQ(gif.Data().DataString(), FixtureBytes("no_extension.gif"));

  THTMLPicture bmp;
  bmp.LoadFromSource("file://" + FixturePath("red_square.bmp"));
  ASSERT_FALSE(bmp.Empty());
  // A BMP reports -1, unlike the GIF above with 0. Its frame offset is 0 and its display size is
  // simply its own size.
  EXPECT_EQ(bmp.FrameCount(), -1);
  EXPECT_EQ(bmp.FrameLeft(), 0);
  EXPECT_EQ(bmp.Width(), 6);
  EXPECT_EQ(bmp.DisplayWidth(), bmp.Width());
  EXPECT_EQ(bmp.DisplayHeight(), bmp.Height());
}

TEST(HTMLPicture, SourcesThatLoadNothing) {
  struct Case {
    const char* source;
    const char* key;
  } cases[] = {{"RES://", "RES://"}, {"FILE://", "FILE://"}, {"res://nosuchresource", "RES://NOSUCHRESOURCE"}};
  for (const Case& c : cases) {
    THTMLPicture picture;
    // A source that can't be loaded raises nothing, and its upper-cased key is stored all the
    // same.
    EXPECT_NO_THROW(picture.LoadFromSource(c.source)) << c.source;
    EXPECT_TRUE(picture.Empty()) << c.source;
    EXPECT_EQ(picture.SourceKey(), c.key);
  }
  // An address is not fetched; the picture is busy with it from then on, and takes no
  // other address.
  THTMLPicture remote;
  remote.LoadFromSource("http://www.example.org/logo.gif");
  EXPECT_TRUE(remote.Empty());
  EXPECT_EQ(remote.SourceURL(), "HTTP://WWW.EXAMPLE.ORG/LOGO.GIF");
  EXPECT_TRUE(remote.DownloadBusy());
  // In the default asynchronous mode the address goes to SourceURL and the key stays empty. With
  // Asynchronous off, as below, the key is set at once although the picture is still empty.
  EXPECT_EQ(remote.SourceKey(), "");
  remote.LoadFromSource("http://www.example.org/other.gif");
  EXPECT_EQ(remote.SourceURL(), "HTTP://WWW.EXAMPLE.ORG/LOGO.GIF");
  EXPECT_TRUE(remote.DownloadBusy());
  THTMLPicture direct;
  direct.Asynchronous = false;
  direct.LoadFromSource("http://www.example.org/logo.gif");
  EXPECT_EQ(direct.SourceKey(), "HTTP://WWW.EXAMPLE.ORG/LOGO.GIF");
  EXPECT_TRUE(direct.Empty());
  // A frame set on an empty picture is only stored.
  TChangeCounter frames;
  direct.OnFrameChange = TNotifyEvent(&frames, &TChangeCounter::Changed);
  direct.SetFrame(3);
  EXPECT_EQ(direct.Frame(), 3);
  // No event is raised, since an empty picture has no frame to change to.
  EXPECT_EQ(frames.changes, 0);
}

TEST(HTMLPicture, DamagedFilesLeaveTheFilePictureEmptyAndStreamsRaise) {
  THTMLPicture from_file;
  // The Python script serves as an existing file that is no picture; the next load covers a file
  // that doesn't exist.
  from_file.LoadFromFile(FixturePath("make_fixtures.py"));
  EXPECT_TRUE(from_file.Empty());
  from_file.LoadFromFile(FixturePath("no_such_file.gif"));
  EXPECT_TRUE(from_file.Empty());

  THTMLPicture from_stream;
  TStringStream garbage("this is no picture at all");
  try {
    from_stream.LoadFromStream(garbage);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Could not load image. Invalid format");
  }
  // Every truncation of every fixture either loads or says why; none crashes.
  for (const char* name : {"three_frames.gif", "no_extension.gif", "red_square.bmp", "sample.jpg"}) {
    std::string bytes = FixtureBytes(name);
    // The loop stops one byte short of the full length, so only damaged data is tried.
    for (size_t length = 0; length < bytes.size(); ++length) {
      THTMLPicture picture;
      TStringStream part(bytes.substr(0, length));
      try {
        picture.LoadFromStream(part);
        // A cut file may still load, so switching frames is exercised on the partial data as well.
        picture.SetFrame(2);
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty());
      }
    }
  }
}

TEST(HTMLPicture, DrawsUprightAndScaledIntoTheRectangle) {
  THTMLPicture picture;
  TStringStream bmp(TwoColourBmp(4));
  picture.LoadFromStream(bmp);
  TBitmap target;
  target.SetSize(20, 20);
  // The 4 by 4 picture is stretched to 8 by 8, so each source pixel covers 2 by 2 and the colours
  // meet at y = 2 + 4 = 6. Row 3 is therefore blue and row 8 red; an upside-down drawing would
  // swap them.
  RECT r{2, 2, 10, 10};
  picture.Draw(target.Canvas(), r);
  EXPECT_EQ(target.Canvas().Pixel(5, 3), 0xFF0000u);  // blue on top (COLORREF 0x00BBGGRR)
  EXPECT_EQ(target.Canvas().Pixel(5, 8), 0x0000FFu);  // red below
  EXPECT_EQ(target.Canvas().Pixel(1, 1), 0xFFFFFFu);  // outside: untouched
  EXPECT_EQ(target.Canvas().Pixel(11, 11), 0xFFFFFFu);
}

TEST(HTMLPicture, AssignCopiesTheBytes) {
  THTMLPicture source;
  source.LoadFromSource("RES://REDSQUARE");
  THTMLPicture copy;
  TChangeCounter changes;
  copy.OnChange = TNotifyEvent(&changes, &TChangeCounter::Changed);
  copy.Assign(source);
  EXPECT_FALSE(copy.Empty());
  EXPECT_EQ(copy.Width(), 6);
  // One Assign raises OnChange exactly once, however many properties it copies.
  EXPECT_EQ(changes.changes, 1);
  EXPECT_EQ(copy.Data().DataString(), source.Data().DataString());
}

TEST(PictureCache, FindsByTheExactKey) {
  THTMLPictureCache cache;
  THTMLPicture* picture = cache.AddPicture();
  // Needed for the lookup below: an asynchronous picture would leave its key empty.
  picture->Asynchronous = false;
  picture->LoadFromSource("http://a.example/x.gif");
  EXPECT_EQ(cache.FindPicture("HTTP://A.EXAMPLE/X.GIF"), picture);
  // The argument is compared as given, so callers have to upper-case an address before searching.
  EXPECT_EQ(cache.FindPicture("http://a.example/x.gif"), nullptr);
  EXPECT_EQ(cache.Count(), 1);
  // With one picture the only index is 0, and an index equal to the count already raises.
  EXPECT_THROW(cache.Items(1), EListError);
}

TEST(PictureContainer, NamesCompareUpperCased) {
  TPictureContainer container(nullptr);
  TPictureItem* item = container.Items().Add();
  item->Name = "Logo";
  item->Picture().LoadFromSource("RES://REDSQUARE");
  EXPECT_EQ(container.FindPicture("LOGO"), &item->Picture());
  // Only the stored name is upper-cased for the comparison. The search text is not, so even the
  // name's own spelling finds nothing.
  EXPECT_EQ(container.FindPicture("Logo"), nullptr);
  TPictureItem* copy = container.Items().Add();
  copy->Assign(*item);
  EXPECT_EQ(copy->Name, "Logo");
  EXPECT_EQ(copy->Picture().Width(), 6);
}

TEST(JpegImage, DecodesThroughThePictureClass) {
  ASSERT_TRUE(TPicture::HasFileFormat("jpg"));
  ASSERT_TRUE(TPicture::HasFileFormat("JPEG"));
  TPicture picture;
  picture.LoadFromFile(FixturePath("sample.jpg"));
  // The picture chooses its graphic class from the file, so the cast shows that the JPEG class was
  // picked.
  auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Width(), 8);
  EXPECT_EQ(jpeg->Height(), 8);
  COLORREF c = jpeg->Bitmap().Canvas().Pixel(4, 4);
  // JPEG is lossy, so each channel may be off by 6; red, for example, may lie between 26 and 38
  // around 0x20 = 32.
  EXPECT_NEAR(GetRValue(c), 0x20, 6);
  EXPECT_NEAR(GetGValue(c), 0x60, 6);
  EXPECT_NEAR(GetBValue(c), 0xC0, 6);
  TStringStream saved;
  jpeg->SaveToStream(saved);
  // Saving writes the original file bytes back, so loading and saving costs no quality.
  EXPECT_EQ(saved.DataString(), FixtureBytes("sample.jpg"));
}

TEST(JpegImage, DamagedDataIsRefusedWithTheLibrarysReason) {
  std::string bytes = FixtureBytes("sample.jpg");
  int refused = 0;
  for (size_t length = 0; length < bytes.size(); ++length) {
    TJPEGImage image;
    TStringStream part(bytes.substr(0, length));
    try {
      image.LoadFromStream(part);
    } catch (const EInvalidGraphic& e) {
      ++refused;
      EXPECT_FALSE(e.Message().empty());
    }
  }
  // Some truncations may still decode, so the test asks only that at least one is refused and that
  // each refusal carries a message.
  EXPECT_GT(refused, 0);
  TJPEGImage image;
  TStringStream garbage(std::string(100, 'x'));
  try {
    image.LoadFromStream(garbage);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
  }
  EXPECT_TRUE(image.Empty());
}

TEST(PictureContainer, ItemsReadFromAFormTakeTheStoredBytesFrameAndStretch) {
  // The reader creates components from the class names in the text, so the classes have to be
  // registered first.
  RegisterControlsClasses();
  const std::string gif = FixtureBytes("three_frames.gif");
  std::string hex;
  // The unsigned type keeps bytes above 0x7F from turning negative before they become two hex
  // digits.
  for (unsigned char c : gif) hex += IntToHex(c, 2);
  // The hex data is broken after 100 digits, that is 50 bytes, so the reader has to join the lines
  // of one binary value.
  const std::string text =
      "object F: TForm\n"
      "  object Pictures: TPictureContainer\n"
      "    Items = <\n"
      "      item\n"
      "        Name = 'Anim'\n"
      "        Picture.Data = {\n          " + hex.substr(0, 100) + "\n          " + hex.substr(100) + "}\n"
      "        Picture.Frame = 2\n"
      "        Picture.Stretch = True\n"
      "      end>\n"
      "  end\n"
      "end\n";
  TForm form(nullptr);
  ReadFormText(form, "TForm", text, nullptr, nullptr);
  auto* container = dynamic_cast<TPictureContainer*>(form.FindComponent("Pictures"));
  ASSERT_NE(container, nullptr);
  THTMLPicture* picture = container->FindPicture("ANIM");
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->Empty());
  EXPECT_EQ(picture->Data().DataString(), gif);
  // The frame and stretch settings follow the data in the text and must apply to the picture just
  // read.
  EXPECT_EQ(picture->Frame(), 2);
  EXPECT_EQ(picture->FrameLeft(), 2);  // frame 2's own geometry
  EXPECT_EQ(picture->FrameWidth(), 4);
  EXPECT_TRUE(picture->Stretch);
}

TEST(HTMLPicture, ClipboardTransfersDoNothing) {
  THTMLPicture picture;
  picture.LoadFromSource("RES://NOEXTENSION");
  unsigned format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  EXPECT_NO_THROW(picture.SaveToClipboardFormat(format, data, palette));
  // The handle keeps the null it was given, so nothing was handed out that the caller would have
  // to free.
  EXPECT_EQ(data, nullptr);
  EXPECT_NO_THROW(picture.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr));
  // Offering a clipboard bitmap must not replace or clear the picture that is already loaded.
  EXPECT_EQ(picture.Data().DataString(), FixtureBytes("no_extension.gif"));
}
