// Walking a table's rows: the rows of each row group, in the order of the document or
// header groups first, then body groups, then footer groups.
#pragma once

#include "html/html_node_classes.h"

template <class RowFunction>
void TIpHtmlNodeTABLE::ForEachRow(bool by_group_kind, RowFunction row_function) {
  auto groups = [&](auto wanted) {
    for (int g = 0; g < ChildCount(); ++g) {
      auto* group = ChildNode(g)->AsRowGroup();
      if (group == nullptr || !wanted(group)) continue;
      for (int r = 0; r < group->ChildCount(); ++r) {
        if (auto* row = group->ChildNode(r)->AsRow()) row_function(*row);
      }
    }
  };
  if (!by_group_kind) {
    groups([](TIpHtmlNodeTHeadFootBody*) { return true; });
    return;
  }
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTHEAD*>(g) != nullptr; });
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTBODY*>(g) != nullptr; });
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTFOOT*>(g) != nullptr; });
}
