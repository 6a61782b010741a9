// Registers the auxiliary controls with the form reader (idempotent).
#pragma once

#include "framework/form_reader_registry.h"

void RegisterControlsClasses();
