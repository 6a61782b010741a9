// The drag-and-drop and docking settings a form gives a control: how a drag starts, its
// cursor, and the handlers of the drag and dock events. They are kept for the form that
// names them; the framework itself starts no drag and docks nothing.
#pragma once

#include "cursors.h"
#include "events.h"

class TObject;
class TDragObject;
class TDragDockObject;

enum class TDragKind { dkDrag, dkDock };
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// (sender, source, x, y)
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
// (sender, source, x, y, state, var accept)
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
// (sender, target, x, y)
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TEndDockEvent = TEndDragEvent;
// (sender, var drag object)
using TStartDragEvent = TEvent<TObject*, TDragObject*&>;
using TStartDockEvent = TEvent<TObject*, TDragDockObject*&>;

struct TDragDockSettings {
  TDragKind DragKind = TDragKind::dkDrag;
  TCursor DragCursor = crDrag;
  TDragMode DragMode = TDragMode::dmManual;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TEndDockEvent OnEndDock;
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDrag;
};
