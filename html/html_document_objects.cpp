// The document's lists of pictures, maps, areas and form controls: who joins and leaves
// them, the image-map shapes built from them, and the walks the painting makes over them.
#include <algorithm>

#include "html/html_document.h"
#include "html/html_node_classes.h"

namespace {

template <class T>
void Leave(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TIpHtmlNodeLABEL::TIpHtmlNodeLABEL(TIpHtmlNode* parent) : TIpHtmlNodeInline(parent) {
  if (Owner != nullptr) Owner->ControlList.push_back(this);
}

TIpHtmlNodeLABEL::~TIpHtmlNodeLABEL() {
  if (Owner != nullptr && !Owner->Destroying) Leave<TIpHtmlNode>(Owner->ControlList, this);
}

TIpHtmlNodeMAP::TIpHtmlNodeMAP(TIpHtmlNode* parent) : TIpHtmlNodeCore(parent) {
  if (Owner != nullptr) Owner->MapList.push_back(this);
}

TIpHtmlNodeMAP::~TIpHtmlNodeMAP() {
  if (Owner == nullptr || Owner->Destroying) return;
  Leave(Owner->MapList, this);
  Owner->ResetAreas();
}

TIpHtmlNodeControl::TIpHtmlNodeControl(TIpHtmlNode* parent) : TIpHtmlNodeAlignInline(parent) {
  SetAlign(TIpHtmlImageAlign::hiaBottom);
  if (Owner != nullptr) Owner->ControlList.push_back(this);
}

TIpHtmlNodeControl::~TIpHtmlNodeControl() {
  if (Owner != nullptr && !Owner->Destroying) Leave<TIpHtmlNode>(Owner->ControlList, this);
}

void TIpHtmlNodeIMG::SetUseMap(const std::string& value) {
  if (Owner == nullptr) {
    use_map_ = value;
    return;
  }
  if (!use_map_.empty()) {
    Leave(Owner->MapImgList, this);
    Owner->ResetAreas();
  }
  use_map_ = value;
  if (!use_map_.empty()) {
    Owner->MapImgList.push_back(this);
    Owner->ResetAreas();
  }
}

void TIpHtml::ResetAreas() {
  for (TIpHtmlNodeAREA* area : AreaList) {
    area->Reset();
    area->listed_ = false;
  }
  AreaList.clear();
  if (dynamic_cast<TIpHtmlNodeAREA*>(HotNode) != nullptr) HotNode = nullptr;
}

namespace {

// "#Name" of a USEMAP, compared with a MAP's NAME without regard to case.
bool MapNameMatches(const std::string& use_map, const std::string& name) {
  std::string_view wanted(use_map);
  if (!wanted.empty() && wanted.front() == '#') wanted.remove_prefix(1);
  if (wanted.size() != name.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(wanted[i]) != lower(name[i])) return false;
  }
  return true;
}

}  // namespace

void TIpHtml::BuildAreaList() {
  ResetAreas();
  // Each picture is paired with the maps its USEMAP names; an area serves the first
  // picture that names its map.
  for (TIpHtmlNodeIMG* image : MapImgList) {
    for (TIpHtmlNodeMAP* map : MapList) {
      if (!MapNameMatches(image->UseMap(), map->Name)) continue;
      for (int i = 0; i < map->ChildCount(); ++i) {
        auto* area = dynamic_cast<TIpHtmlNodeAREA*>(map->ChildNode(i));
        if (area == nullptr || area->listed_) continue;
        area->listed_ = true;
        AreaList.push_back(area);
        if (!area->HRef.empty()) area->BuildShape(image->PictureRect);
      }
    }
  }
}

TIpHtmlNodeAREA* TIpHtml::AreaAt(THtmlPoint point) {
  if (!MapList.empty() && AreaList.empty()) BuildAreaList();
  for (TIpHtmlNodeAREA* area : AreaList) {
    if (!area->HRef.empty() && area->PtInArea(point)) return area;
  }
  return nullptr;
}

void TIpHtml::LoadPictures() {
  if (HtmlNode == nullptr) return;
  HtmlNode->EnumChildren(
      [](TIpHtmlNode* node, void*) {
        auto* image = dynamic_cast<TIpHtmlNodeIMG*>(node);
        if (image != nullptr && image->Picture == nullptr) image->FetchPicture();
      },
      nullptr);
}
