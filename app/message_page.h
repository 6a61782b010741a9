// The page the message viewer shows for a mail: its HTML part, else its plain text made
// into HTML, in the characters its charset declares, as the HTML engine draws them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/message.h"

std::string MessagePageOf(TIpMessage& message);

// The code page of a text part's decoded body: its charset parameter; for HTML without one
// a <meta> charset of the page; else the program's code page. A charset Windows does not
// know leaves the bytes as they stand (the program's code page).
uint32_t BodyCodePage(const TIpMimeEntity& entity, std::string_view decoded_body, bool html);

// Bytes in a code page as the engine's text (Windows-1252): a character it lacks as the
// engine shows its numeric character reference. Bytes that do not convert stay as they are.
std::string EngineText(std::string_view bytes, uint32_t code_page);
