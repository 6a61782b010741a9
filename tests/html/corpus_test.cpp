// Mail in the styles that occur in real mail, as golden tree dumps (data/corpus: each
// page beside its reviewed .tree; HTML_UPDATE_GOLDEN=1 writes them anew), and the HTML
// files of the machine's documentation as robustness input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/exceptions.h"
#include "html/html_node_classes.h"
#include "html/html_tree_dump.h"
#include "tests/html/html_test_support.h"

TEST(HtmlCorpus, MailPagesGiveTheirReviewedTrees) {
  std::vector<std::string> pages = html_test::ListFiles(html_test::DataPath("corpus"), ".html");
  ASSERT_GE(pages.size(), 5u);
  bool update = std::getenv("HTML_UPDATE_GOLDEN") != nullptr;
  for (const std::string& page : pages) {
    std::string tree = DumpHtmlTree(*html_test::Parse(html_test::ReadFile(page)));
    std::string golden = page.substr(0, page.size() - 5) + ".tree";
    if (update) {
      html_test::WriteFile(golden, tree);
      continue;
    }
    EXPECT_EQ(tree, html_test::ReadFile(golden)) << page;
  }
}

TEST(HtmlCorpus, DocumentationPagesParseAndLayOutTheirQueues) {
  std::vector<std::string> pages = html_test::ListFiles(html_test::HostPath("/usr/share/doc"), ".html");
  if (pages.empty()) GTEST_SKIP() << "no HTML documentation on this machine";
  size_t parsed = 0;
  for (const std::string& page : pages) {
    std::string html = html_test::ReadFile(page);
    auto document = html_test::Parse(html);
    ASSERT_NE(document->HtmlNode, nullptr) << page;
    if (document->Body != nullptr) {
      document->Body->SetProps(document->DefaultProps());
      document->Body->Enqueue();
    }
    // With FlagErrors a page may be refused, but only with the engine's own error text.
    try {
      html_test::Parse(html, true);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("Error \"", 0), 0u) << page << ": " << e.Message();
    }
    ++parsed;
  }
  EXPECT_EQ(parsed, pages.size());
}
