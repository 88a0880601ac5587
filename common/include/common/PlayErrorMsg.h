// The play error texts: codes that workers and their plug-ins report in
// results, and the text (code page 936) a cell, a message or the picture
// list shows for each. One table for the whole program, filled on first use.
#pragma once

#include <map>
#include <string>

extern std::map<int, std::string> g_mapPlayErrorMsg;

// Fills the table with its 122 rows.
void InitPlayErrorMsg();
// A known code replaces inOut by its text and gives 1; an unknown code
// leaves inOut (the caller's default text) as it was and gives 0. Callers
// run on the user-interface thread; the table is filled without a lock.
int GetPlayErrorMsg(int code, std::string& inOut);
