// The edit-control library's message texts (string-table ids) and their loading.
#pragma once

#include <string>

enum : unsigned {
  SDCErrorUpdatingResource = 64898,
  SDCCantDeleteFile = 64899,
  SDCCantRenameFile = 64900,
  SDCCantCreateTempFileName = 64901,
  SDCErrorCode = 64902,
  SDCCantOpenForWriting = 64903,
  SDCCantMapFile = 64904,
  SDCCantMapView = 64905,
  SDCInvalidFileFormat = 64906,
  SDCNoResources = 64907,
  SDCResourceNotFound = 64908,
  SDCSelectDirectory = 64909,
};

// The text of one of the ids above.
std::string DCResString(unsigned id);
