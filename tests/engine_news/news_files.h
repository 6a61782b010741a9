// The news sessions' files: the rnews batches they wrote and the articles in them, and the
// Message-ID requests they read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The articles of an rnews batch, in order; a malformed batch fails the test.
std::vector<std::string> BatchArticles(const std::string& batch);
// The value of a header of an article ("" when it has none).
std::string HeaderOf(const std::string& article, const std::string& name);
// The body of an article (after the first empty line).
std::string BodyOf(const std::string& article);
// The spool files "m<N>.msg" of a directory (with "\"), in the order of N.
std::vector<std::string> SpoolFilesByNumber(const std::string& dir);
// The articles of every news batch in a spool directory, file after file; files that
// are not news batches (mail) are left out.
std::vector<std::string> SpoolArticles(const std::string& dir);
// Their Message-IDs without the domain: "<basic1@news.test>" gives "basic1".
std::vector<std::string> ShortIds(const std::vector<std::string>& articles);
// The lines of a text file (a group list, a ".rc").
std::vector<std::string> FileLines(const std::string& file);
// One record of "request.id", as CrossPoint writes them.
std::string RequestRecord(uint8_t active, uint8_t counter, const std::string& box, const std::string& id);
