// A container's children: kept in order through appends and removals from any place (a
// single child in the node, more in a growing array), in the document's node memory and,
// for the root made without document, on the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "html/html_node_classes.h"
#include "html/html_tree_dump.h"
#include "tests/html/html_test_support.h"

namespace {

std::vector<TIpHtmlNode*> ChildrenOf(const TIpHtmlNodeMulti& node) {
  std::vector<TIpHtmlNode*> children;
  for (int i = 0; i < node.ChildCount(); ++i) children.push_back(node.ChildNode(i));
  return children;
}

// Appends and deletes children of `parent` at random places, checking the order against a
// plain list after each step; ends with every child deleted.
void AppendAndRemove(TIpHtml& document, TIpHtmlNodeMulti& parent, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<TIpHtmlNode*> expected;
  for (int step = 0; step < 600; ++step) {
    // Grow while the list is short, shrink to nothing now and then.
    bool append = expected.empty() || random() % 100 < (step % 200 < 120 ? 70 : 20);
    if (append) {
      expected.push_back(new (document) TIpHtmlNodeText(&parent));
    } else {
      size_t index = random() % expected.size();
      delete expected[index];
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
    }
    ASSERT_EQ(ChildrenOf(parent), expected) << "step " << step;
  }
  while (!expected.empty()) {
    delete expected.front();
    expected.erase(expected.begin());
    ASSERT_EQ(ChildrenOf(parent), expected);
  }
}

}  // namespace

TEST(HtmlNodeChildren, OrderKeptThroughAppendsAndRemovals) {
  auto document = html_test::Parse("<BODY><DIV></DIV><DIV></DIV>");
  auto* first = dynamic_cast<TIpHtmlNodeMulti*>(document->Body->ChildNode(0));
  auto* second = dynamic_cast<TIpHtmlNodeMulti*>(document->Body->ChildNode(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two containers growing side by side reuse each other's given-back arrays.
  for (unsigned seed : {1u, 2u, 3u}) {
    AppendAndRemove(*document, *first, seed);
    AppendAndRemove(*document, *second, seed + 10);
  }
  EXPECT_EQ(first->ChildCount(), 0);
  EXPECT_EQ(document->Body->ChildCount(), 2);
}

TEST(HtmlNodeChildren, ChildrenOfTheRootLiveOnTheHeap) {
  auto document = html_test::Parse("<BODY>x");
  // Made like the document's root: without parent, given its document afterwards.
  auto* root = new (*document) TIpHtmlNodeHtml(nullptr);
  AppendAndRemove(*document, *root, 7);
  std::vector<TIpHtmlNode*> kept;
  for (int i = 0; i < 40; ++i) kept.push_back(new (*document) TIpHtmlNodeText(root));
  EXPECT_EQ(ChildrenOf(*root), kept);
  delete root;  // frees the children and their array
}

TEST(HtmlNodeChildren, IndexOutsideTheChildrenRaises) {
  auto document = html_test::Parse("<BODY><B>a</B>");
  TIpHtmlNodeMulti& body = *document->Body;
  ASSERT_EQ(body.ChildCount(), 1);
  EXPECT_THROW(body.ChildNode(1), std::out_of_range);
  EXPECT_THROW(body.ChildNode(-1), std::out_of_range);
  auto* bold = dynamic_cast<TIpHtmlNodeMulti*>(body.ChildNode(0));
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->ChildCount(), 1);
  EXPECT_THROW(bold->ChildNode(1), std::out_of_range);
}

TEST(HtmlNodeChildren, SecondParseOfTheDocumentBuildsTheNewTree) {
  // The second parse clears the tree and reuses the node memory and its given-back arrays.
  auto document = html_test::Parse("<BODY><TABLE><TR><TD>1<TD>2<TD>3<TD>4<TD>5</TABLE>");
  document->ParseHtmlText("<BODY><P>a<P>b<P>c");
  EXPECT_EQ(DumpHtmlTree(*document), html_test::TreeOf("<BODY><P>a<P>b<P>c"));
  ASSERT_NE(document->Body, nullptr);
  EXPECT_EQ(document->Body->ChildCount(), 3);
}
