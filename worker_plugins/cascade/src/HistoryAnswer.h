// The gateway's answer document of a record query:
// Message/Pack/File/RealFileNum, then FileInfolist with one Item per file
// (Name, BeginTime, EndTime, FileSize, RecordType).
#pragma once

#include <vector>

#include "plugin/ClientPlugIn.h"

// The files of the document in its order, each with `location`. A file
// whose begin or end time is not complete is left out: it would stand for
// 1970. No segments when an element of the path is missing.
std::vector<PLAYBACK_SEGMENT_INFO> ParseHistoryFileAnswer(const char* text, int location);
