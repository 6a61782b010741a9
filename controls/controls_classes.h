// Registers the auxiliary controls with the form reader (idempotent).
#pragma once

#include "framework/form_reader_registry.h"

void RegisterControlsClasses();
// The URL label, the HTML hints and their pictures (called by RegisterControlsClasses).
void RegisterHintControlsClasses(TClassRegistry& registry);
