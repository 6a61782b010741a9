/*
 * Loads strings by id, converted to the program's code page. A missing id raises from
 * LoadResString and gives an empty string from LoadResStringDef.
 */
#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "framework/resstrings.h"

namespace {

// Ids from test_strings.rc.
TEST(ResStrings, StringsComeFromTheTableInTheProgramsCodePage) {
  EXPECT_EQ(LoadResString(65520), "Verbindung wird aufgebaut");
  // The literal is split because \xDF would otherwise take the e as another hex digit.
  EXPECT_EQ(LoadResString(65521), "Gr\xFC\xDF" "e aus K\xF6ln \x80");  // UTF-16 in the table, cp1252 here
  EXPECT_EQ(LoadResStringDef(65521), LoadResString(65521));
}

TEST(ResStrings, AMissingStringRaisesOrGivesEmpty) {
  try {
    LoadResString(65535);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource string 65535 not found");
  }
  EXPECT_EQ(LoadResStringDef(65535), "");
}

}  // namespace
