// The protocol library's components as form resources name them.
#pragma once

class TClassRegistry;

// TIpBaseComponent and TIpBaseWinControl with their Version (again and again alike).
void RegisterIpBaseClasses(TClassRegistry& registry);
// TIpClient with its published properties, their sub-objects and its events.
void RegisterIpClientClass(TClassRegistry& registry);
// The POP3, SMTP, NNTP and TIME clients and the dial-up components (the dialer, its entry
// list and the base of a status display) with their published properties and events;
// TIpClient and the bases too.
void RegisterIpComponentClasses(TClassRegistry& registry);
