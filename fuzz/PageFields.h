#pragma once
// A page as the user sees it, one line per item front to back: the item's kind and every member
// its field list gives as part of the page (fuzz/ItemFields.h), a link as the linked item's
// place counted from the back (so that items put in front leave the others' lines as they
// were). The action and paste targets compare pages around an undo and its redo with it.
#include <string>
#include <vector>

#include "fuzz/ItemFields.h"
#include "layout/LayoutManager.h"

namespace pagefields {

using Page = std::vector<std::string>;

inline std::string Describe(const CLayoutManager& m, const CLayoutItem& item) {
  const auto link = [&m](const CLayoutItem* linked) {
    const int index = linked ? m.GetItemIndex(linked) : -1;
    return std::to_string(index < 0 ? -1 : static_cast<int>(m.m_itemList.size()) - 1 - index);
  };
  std::string s = item.GetRuntimeClass()->m_lpszClassName;
  for (const auto& [name, value] : itemfields::Fields(item, fieldlist::kInPage | fieldlist::kLink, link)) {
    s += " " + name + "=" + value;
  }
  return s;
}

inline Page Snapshot(const CLayoutManager& m) {
  Page page;
  for (const auto& owned : m.m_itemList) page.push_back(Describe(m, *owned));
  return page;
}

// The first item in which two pages differ.
inline std::string Difference(const Page& wanted, const Page& got) {
  for (std::size_t i = 0; i < std::max(wanted.size(), got.size()); ++i) {
    if (i < wanted.size() && i < got.size() && wanted[i] == got[i]) continue;
    return "item " + std::to_string(i) + " should be " + (i < wanted.size() ? wanted[i] : "none") + ", is " +
           (i < got.size() ? got[i] : "none");
  }
  return "no difference";
}

}  // namespace pagefields
