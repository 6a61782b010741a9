// Registers the HTML panel and the data provider with the form reader (idempotent).
#pragma once

void RegisterHtmlClasses();
