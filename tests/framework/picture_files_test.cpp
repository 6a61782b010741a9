// Saving a graphic to a file: the file gets the whole picture, and a graphic that cannot be
// saved leaves the file as it was (and makes none).
#include <gtest/gtest.h>

#include "framework/files.h"
#include "framework/picture.h"
#include "tests/engine_support/scratch.h"

TEST(PictureFiles, AGraphicThatCannotBeSavedLeavesTheFile) {
  TScratch scratch;
  WriteBytes(scratch / "symbol.ico", "alte Bytes");
  TIcon icon;
  EXPECT_THROW(icon.SaveToFile(scratch / "symbol.ico"), EInvalidGraphic);
  EXPECT_EQ(ReadBytes(scratch / "symbol.ico"), "alte Bytes");
  EXPECT_THROW(icon.SaveToFile(scratch / "neu.ico"), EInvalidGraphic);
  EXPECT_FALSE(FileExists(scratch / "neu.ico"));

  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  bitmap.SaveToFile(scratch / "symbol.ico");
  TBitmap loaded;
  loaded.LoadFromFile(scratch / "symbol.ico");
  EXPECT_EQ(loaded.Width(), 3);
  EXPECT_EQ(loaded.Height(), 2);
}
