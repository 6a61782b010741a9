// Word routines. A word is a maximal run of characters that are not in the delimiter set;
// positions are 1-based, as the configuration parser and the NNTP session count them.
#pragma once

#include <string>
#include <string_view>

// Number of words in text.
int CountWords(std::string_view text, std::string_view delimiters);
// True and the position of the first character of the n-th word (n from 1);
// false when text has fewer than n words.
bool FindWordPosition(int n, std::string_view text, std::string_view delimiters, int& position);
// The n-th word; empty when text has fewer than n words.
std::string ExtractWord(int n, std::string_view text, std::string_view delimiters);
// True and the first position of c; false and position 0 when c is absent or text is empty.
bool FindCharPosition(std::string_view text, char c, int& position);
// Up to count characters from position first (positions before 1 count from 1).
std::string CopyMid(std::string_view text, int first, int count);
