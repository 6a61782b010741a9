// The protocol library's components as form resources name them.
#pragma once

class TClassRegistry;

// TIpBaseComponent and TIpBaseWinControl with their Version (again and again alike).
void RegisterIpBaseClasses(TClassRegistry& registry);
// TIpClient with its published properties, their sub-objects and its events.
void RegisterIpClientClass(TClassRegistry& registry);
