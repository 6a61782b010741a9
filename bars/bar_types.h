// Types shared by the command bars: enumerations, event types and the resource string
// numbers of the bars' own texts.
#pragma once

#include <windows.h>

#include "framework/canvas.h"
#include "framework/classes.h"
#include "framework/events.h"

class TdxBarManager;
class TdxBar;
class TdxBars;
class TdxBarItem;
class TdxBarItemLink;
class TdxBarItemLinks;
class TdxBarItemControl;
class TCustomdxBarControl;
class TdxBarControl;
class TdxBarSubMenuControl;
class TdxDockControl;
class TdxBarPopupMenu;
class TCustomdxBarSubItem;
class TCustomdxBarContainerItem;

enum class TdxBarDockingStyle { dsNone, dsLeft, dsTop, dsRight, dsBottom };
// A set of docking styles: bit (1 << style).
using TdxBarDockingStyles = unsigned;
constexpr unsigned DockingStyleBit(TdxBarDockingStyle style) { return 1u << static_cast<unsigned>(style); }
constexpr TdxBarDockingStyles kAllDockingStyles = 0x1F;

enum class TdxBarItemVisible { ivNever, ivInCustomizing, ivAlways };
enum class TdxBarPaintStyle { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
enum class TdxBarButtonStyle { bsDefault, bsChecked, bsDropDown };
enum class TdxBarManagerStyle { bmsStandard, bmsEnhanced, bmsFlat };
enum class TdxBarMenuAnimations { maNone, maRandom, maUnfold, maSlide };
enum class TdxBarItemAlign { iaLeft, iaCenter, iaRight, iaClient };
enum class TdxBarBorderStyle { bbsNone, bbsSingle };

// Which overrides of a link are in force.
enum TdxBarUserDefine : unsigned { udCaption = 1, udGlyph = 2, udPaintStyle = 4, udWidth = 8 };
using TdxBarUserDefines = unsigned;

// How an item control paints: in a horizontal tool bar, in a menu, or rotated in a
// vertical tool bar.
enum class TdxBarPaintKind { pkToolBar = 0, pkMenu = 1, pkRotated = 2 };

using TdxBarClickItemEvent = TEvent<TObject*, TdxBarItem*>;
using TdxBarEvent = TEvent<TObject*, TdxBar*>;
using TdxBarVisibleChangeEvent = TEvent<TObject*, TdxBar*>;
using TdxBarItemLinkEvent = TEvent<TObject*, TdxBarItemLink*>;
using TdxBarCanDockingEvent = TEvent<TObject*, TdxBar*, TdxBarDockingStyle, TdxDockControl*, bool&>;
using TdxBarShowPopupEvent = TEvent<TObject*, TdxBarItemLinks*>;
using TdxBarMenuMergeEvent = TEvent<TObject*, TdxBarManager*, bool>;
using TdxBarPaintSubMenuBarEvent = TEvent<TObject*, TCanvas&, const RECT&>;

// Texts of the command bars (string-table resources).
namespace dxbar_strings {
constexpr unsigned kResetToolbarConfirm = 39001;
constexpr unsigned kResetUsageDataConfirm = 39002;
constexpr unsigned kOneManagerPerForm = 39003;
constexpr unsigned kManagerOwnerNotForm = 39004;
constexpr unsigned kNoManagers = 39005;
constexpr unsigned kRecursiveSubItems = 39009;
constexpr unsigned kRecursiveGroups = 39012;
constexpr unsigned kDefaultCategory = 39101;
constexpr unsigned kMoreButtons = 39302;
constexpr unsigned kExpandMenu = 39304;
constexpr unsigned kDragToFloat = 39305;
}  // namespace dxbar_strings

// The exception of the command bars (its message is one of the texts above).
PARLOX_DECLARE_EXCEPTION(EdxBarError, Exception);
