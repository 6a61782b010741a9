// Bars with real windows on a hidden form: items of fixed sizes, so that a layout can be
// checked as numbers, and helpers that give a bar window an exact client size.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "bars/dock_control.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "geometry_printing.h"

// An item whose control is as large as the item says.
class TFixedSizeItem : public TdxBarItem {
 public:
  using TdxBarItem::TdxBarItem;
  int width = 23;
  int height = 22;
};

class TFixedSizeControl : public TdxBarItemControl {
 public:
  using TdxBarItemControl::TdxBarItemControl;
  int Width() const override { return static_cast<TFixedSizeItem*>(Item())->width; }
  int Height() const override { return static_cast<TFixedSizeItem*>(Item())->height; }
  static TdxBarItemControl* Create(TdxBarItemLink* link) { return new TFixedSizeControl(link); }
};

class BarWindowTest : public BarsTest {
 public:
  struct Spec {
    int width = 23;
    int height = 22;
    bool begin_group = false;
    TdxBarItemAlign align = TdxBarItemAlign::iaLeft;
  };

 protected:
  void SetUp() override {
    BarsTest::SetUp();
    dxBarRegisterItemControl<TFixedSizeItem>("TFixedSizeItem", &TFixedSizeControl::Create, false);
    form->SetBounds(100, 100, 600, 400);
  }
  void TearDown() override {
    form.reset();
    dxBarUnregisterItemControl(std::type_index(typeid(TFixedSizeItem)));
    BarsTest::TearDown();
  }

  // A bar with one fixed-size item per spec, shown in `style`.
  TdxBar* ShowBar(const std::vector<Spec>& specs, TdxBarDockingStyle style = TdxBarDockingStyle::dsTop,
                  const std::string& caption = "bar") {
    TdxBar* bar = AddBar(caption);
    for (const Spec& spec : specs) {
      auto* item = new TFixedSizeItem(form.get());
      item->width = spec.width;
      item->height = spec.height;
      item->SetAlign(spec.align);
      Link(bar->ItemLinks(), item, spec.begin_group);
    }
    bar->SetDockingStyle(style);
    bar->SetVisible(true);
    return bar;
  }

  // A bar of one fixed-size item that takes a whole row, shown docked at the top.
  TdxBar* ShowWholeRowBar(const std::string& caption) {
    TdxBar* bar = AddBar(caption);
    Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
    bar->SetWholeRow(true);
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    return bar;
  }

  static TdxBarControl* Window(TdxBar* bar) { return bar->Control(); }

  // Gives the window an exact client size (its frame stays as it is) and lays it out as
  // its dock site or its own sizing would: sized for its length first, which marks the
  // links that start a row.
  static void PlaceClient(TdxBarControl* window, int width, int height) {
    RECT outer, inner;
    ::GetWindowRect(window->Handle(), &outer);
    ::GetClientRect(window->Handle(), &inner);
    int frame_x = (outer.right - outer.left) - inner.right;
    int frame_y = (outer.bottom - outer.top) - inner.bottom;
    ::SetWindowPos(window->Handle(), nullptr, 0, 0, width + frame_x, height + frame_y,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->GetSize(window->DockingStyle(), window->IsVertical() ? height : width);
    window->CalcControlsPositions();
  }

  // The rows the links lie in, as link indices: a new row wherever the top changes.
  static std::vector<std::vector<int>> RowsOf(TdxBar* bar) {
    std::vector<std::vector<int>> rows;
    LONG top = -1;
    for (int i = 0; i < bar->ItemLinks().Count(); ++i) {
      LONG link_top = bar->ItemLinks().Items(i)->ItemRect.top;
      if (rows.empty() || link_top != top) rows.emplace_back();
      top = link_top;
      rows.back().push_back(i);
    }
    return rows;
  }

  // The item rectangles of the bar's links, as {left, top, right, bottom}.
  static std::vector<RECT> Rects(TdxBar* bar) {
    std::vector<RECT> rects;
    for (int i = 0; i < bar->ItemLinks().Count(); ++i) rects.push_back(bar->ItemLinks().Items(i)->ItemRect);
    return rects;
  }
};

