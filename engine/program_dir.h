// The directory of the program file, with its trailing "\".
#pragma once

#include <string>

std::string ProgramDir();
