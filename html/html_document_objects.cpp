// The document's lists of pictures, maps, areas and form controls: who joins and leaves
// them, the image-map shapes built from them, and the walks the painting makes over them.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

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
  if (Owner == nullptr) return;
  Owner->MapList.push_back(this);
  Owner->ResetAreas();
}

TIpHtmlNodeAREA::TIpHtmlNodeAREA(TIpHtmlNode* parent) : TIpHtmlNodeCore(parent) {
  if (Owner != nullptr) Owner->ResetAreas();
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
  areas_built_ = false;
  area_index_.Clear();
  // A hot area stays hot (a freed one clears HotNode itself): the mouse resting on it
  // finds it again once the shapes are built anew.
}

namespace {

// The name a USEMAP ("#Name") or a MAP NAME is looked up by: without the number sign, in
// lower case (names are compared without regard to case).
std::string MapKey(std::string_view name, bool use_map) {
  if (use_map && !name.empty() && name.front() == '#') name.remove_prefix(1);
  std::string key(name);
  for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return key;
}

}  // namespace

void TIpHtml::BuildAreaList() {
  ResetAreas();
  areas_built_ = true;
  std::unordered_map<std::string, std::vector<TIpHtmlNodeMAP*>> maps;
  for (TIpHtmlNodeMAP* map : MapList) maps[MapKey(map->Name, false)].push_back(map);
  // Each picture is paired with the maps its USEMAP names; an area serves the first
  // picture that names its map.
  for (TIpHtmlNodeIMG* image : MapImgList) {
    auto named = maps.find(MapKey(image->UseMap(), true));
    if (named == maps.end()) continue;
    const THtmlRect picture = image->LaidOutPictureRect();
    for (TIpHtmlNodeMAP* map : named->second) {
      for (int i = 0; i < map->ChildCount(); ++i) {
        auto* area = dynamic_cast<TIpHtmlNodeAREA*>(map->ChildNode(i));
        if (area == nullptr || area->listed_) continue;
        area->listed_ = true;
        AreaList.push_back(area);
        // The areas lie where the layout placed the picture; one that takes no room has none.
        if (!area->HRef.empty() && !picture.IsEmpty()) area->BuildShape(picture);
      }
    }
    // A map serves one picture: the pictures after it that name it find its areas taken.
    maps.erase(named);
  }
  for (size_t k = 0; k < AreaList.size(); ++k) {
    if (!AreaList[k]->HRef.empty()) area_index_.Add(AreaList[k]->Bounds, static_cast<uint32_t>(k));
  }
  area_index_.Build();
}

TIpHtmlNodeAREA* TIpHtml::AreaAt(THtmlPoint point) {
  if (!MapList.empty() && !areas_built_) BuildAreaList();
  uint32_t k = area_index_.Find(point, [&](uint32_t key) { return AreaList[key]->PtInArea(point); });
  return k < AreaList.size() ? AreaList[k] : nullptr;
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
