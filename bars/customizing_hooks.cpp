/*
 * Holds the process's one table of customizing hooks, created on first use.
 */
#include "bars/customizing_hooks.h"

TdxBarCustomizingHooks& dxBarCustomizingHooks() {
  static TdxBarCustomizingHooks hooks;
  return hooks;
}
