// Text nodes become word elements; FONT and the font styles change their properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/html_test_support.h"

namespace {

// The element queue of the parsed document's BODY, as texts: words in quotes (a blank after
// the closing quote for the word's trailing blank), the shared records by kind name.
std::vector<std::string> Queue(TIpHtml& document) {
  document.Body->SetProps(document.DefaultProps());
  document.Body->Enqueue();
  std::vector<std::string> out;
  for (TIpHtmlElement* element : document.Body->ElementQueue) {
    switch (element->Kind) {
      case TIpHtmlElementKind::ekWord:
        out.push_back("\"" + element->Text.str() + "\"" +
                      (element->TrailingBlank != TIpHtmlTrailingBlank::tbNone ? " " : ""));
        break;
      case TIpHtmlElementKind::ekHardBreak: out.push_back("hard"); break;
      case TIpHtmlElementKind::ekSoftHyphen: out.push_back("shy"); break;
      case TIpHtmlElementKind::ekObject: out.push_back("object"); break;
      default: out.push_back("kind" + std::to_string(static_cast<int>(element->Kind))); break;
    }
  }
  return out;
}

using Q = std::vector<std::string>;

}  // namespace

TEST(HtmlTextNode, WordsBlanksAndMarkers) {
  // A blank after a word is the word's; one that follows no word of its text, or a word of
  // blanks ("&#32;"), stays an element of its own.
  auto document = html_test::Parse("<BODY> Hello  world ");
  EXPECT_EQ(Queue(*document), (Q{"\"Hello\" ", "\"world\" "}));
  document = html_test::Parse("<BODY>Sil&shy;ben a&nbsp;b &shy;x y&shy;");
  // A marker at the end of a word is a break opportunity behind it.
  EXPECT_EQ(Queue(*document), (Q{"\"Sil\"", "shy", "\"ben\" ", "\"a\x02" "b\" ", "\"\"", "shy", "\"x\" ", "\"y\"", "shy"}));
  document = html_test::Parse("<BODY>a<B> b </B>&#32; c&shy; d");
  EXPECT_EQ(Queue(*document), (Q{"\"a\"", "\" \"", "\"b\" ", "\" \"", "\" \"", "\"c\"", "shy", "\" \"", "\"d\""}));
}

TEST(HtmlTextNode, OnlyTheFirstElementCarriesProps) {
  auto document = html_test::Parse("<BODY>one two <B>three four</B>");
  Queue(*document);
  const auto& queue = document->Body->ElementQueue;
  ASSERT_EQ(queue.size(), 4u);
  EXPECT_NE(queue[0]->Props, nullptr);
  EXPECT_EQ(queue[1]->Props, nullptr);
  EXPECT_NE(queue[2]->Props, nullptr);
  EXPECT_EQ(queue[2]->Props->FontStyle(), html_font::Bold);
  EXPECT_EQ(queue[3]->Props, nullptr);
}

TEST(HtmlTextNode, PreformattedLinesStayWhole) {
  auto document = html_test::Parse("<BODY><PRE>a  b\r\nc\n\nd</PRE>");
  document->Body->SetProps(document->DefaultProps());
  // The PRE's own props are not applied yet by its node; the text node gets them here.
  auto* pre = dynamic_cast<TIpHtmlNodePRE*>(document->Body->ChildNode(0));
  ASSERT_NE(pre, nullptr);
  pre->Props->Assign(document->DefaultProps());
  pre->Props->SetPreformatted(true);
  pre->TIpHtmlNodeMulti::SetProps(*pre->Props);
  document->Body->ClearQueue();
  pre->TIpHtmlNodeMulti::Enqueue();
  std::vector<std::string> out;
  for (TIpHtmlElement* element : document->Body->ElementQueue) {
    out.push_back(element->Kind == TIpHtmlElementKind::ekHardBreak ? "hard" : "\"" + element->Text.str() + "\"");
  }
  EXPECT_EQ(out, (Q{"\"a  b\"", "hard", "\"c\"", "hard", "hard", "\"d\""}));
}

TEST(HtmlTextNode, FontSizesAndStyles) {
  struct Case {
    const char* html;
    int32_t size;
    int32_t baseline;
  } cases[] = {
      {"<FONT SIZE=+1>x", 14, 0}, {"<FONT SIZE=7>x", 36, 0},        {"<FONT SIZE=0>x", 12, 0},
      {"<FONT SIZE=-5>x", 8, 0},  {"<FONT SIZE=+9>x", 36, 0},       {"<SUP>x", 8, 4},
      {"<SUB>x", 8, -2},          {"<SMALL><SMALL><SUB><SUB><SUB>x", 1, -6}, {"<BIG>x", 14, 0},
  };
  for (const Case& c : cases) {
    auto document = html_test::Parse(std::string("<BODY>") + c.html);
    Queue(*document);
    ASSERT_FALSE(document->Body->ElementQueue.empty()) << c.html;
    TIpHtmlProps* props = document->Body->ElementQueue[0]->Props;
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->FontSize(), c.size) << c.html;
    EXPECT_EQ(props->FontBaseline(), c.baseline) << c.html;
  }
  auto document = html_test::Parse("<BODY><FONT FACE=\"Verdana, Arial\" COLOR=#102030><TT>a</TT><CODE>b</CODE>c");
  Queue(*document);
  const auto& queue = document->Body->ElementQueue;
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0]->Props->FontName(), "Courier New");
  EXPECT_EQ(queue[1]->Props->FontName(), "Courier New");
  EXPECT_EQ(queue[2]->Props->FontName(), "Verdana");
  EXPECT_EQ(queue[2]->Props->FontColor(), 0x302010);
}

TEST(HtmlTextNode, AnsiTextEscapesAndRebuildsTheQueue) {
  auto document = html_test::Parse("<BODY>old");
  Queue(*document);
  auto* text = dynamic_cast<TIpHtmlNodeText*>(document->Body->ChildNode(0));
  ASSERT_NE(text, nullptr);
  int layouts = 0;
  document->OnLayoutChanged = TEvent<TIpHtml*>::FromCallable([&](TIpHtml*) { ++layouts; });
  text->SetANSIText("a<b & c");
  EXPECT_EQ(text->EscapedText(), "a&lt;b &amp; c");
  EXPECT_EQ(text->ANSIText(), "a<b & c");
  EXPECT_TRUE(document->Body->ElementQueue.empty());
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(Queue(*document), (Q{"\"a<b\" ", "\"&\" ", "\"c\""}));
}

// Short texts are kept in the node, longer ones in node memory (on the heap for a node
// without document); any change between the two keeps the text exact.
TEST(HtmlTextNode, TextKeptExactlyShortOrLong) {
  auto document = html_test::Parse("<BODY>x");
  auto* in_document = dynamic_cast<TIpHtmlNodeText*>(document->Body->ChildNode(0));
  ASSERT_NE(in_document, nullptr);
  auto* without_document = new (*document) TIpHtmlNodeText(nullptr);
  const std::string texts[] = {"", "1", "1234567", "12345678", "123456789", std::string(100, 'z'), "ab",
                               std::string("a\0b", 3), std::string(9, 'q'), ""};
  for (TIpHtmlNodeText* node : {in_document, without_document}) {
    for (const std::string& text : texts) {
      node->SetEscapedText(text);
      EXPECT_EQ(node->EscapedText(), text);
    }
    node->InitEscapedText("12345678");
    EXPECT_EQ(node->EscapedText(), "12345678");
    node->InitEscapedText("123456789");
    EXPECT_EQ(node->EscapedText(), "123456789");
  }
  delete without_document;
}
