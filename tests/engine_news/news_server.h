// The INN the wrapper started, asked directly through the NNTP client.
#pragma once

#include <string>

// "127.0.0.1:<port>" of the INN.
std::string NewsServer();
// The article with the Message-ID as the server has it (CR LF lines); "" when the
// server does not have it.
std::string ServerArticle(const std::string& message_id);
// Posts the article text (CR LF lines) as the test user; false when it was refused.
bool PostToServer(const std::string& article);
