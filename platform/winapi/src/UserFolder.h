// The folders the layer keeps per user (the window directory, named
// objects): the configured one alone when its variable is set, else the
// first usable of $XDG_RUNTIME_DIR/<leaf>, the given shared bases
// (<base>/<leaf>-<uid>) and $HOME/.kavrel/<leaf>. A folder is usable when it
// is ours and nobody else can write into it; one of ours that others can
// only read is closed to 0700 first. So a folder another user made in a
// shared place before us costs us that place, not the feature.
#pragma once

#include <string>
#include <vector>

namespace winapi {

// Empty when no candidate is usable.
std::string UserFolder(const char* variable, const char* leaf, const std::vector<std::string>& sharedBases);
// Makes the folder when it is missing; true when it is usable as above.
bool UsableFolder(const std::string& folder);

}  // namespace winapi
