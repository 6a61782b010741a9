// The edit-control library's start-up: its classes registered with the form reader and
// the editor, drop-down and value-holder registries (idempotent).
#pragma once

void RegisterDCClasses();
