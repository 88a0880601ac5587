// The launch links a person opens on the local platform (through the
// "qorkavrel" URL handler, from a browser or xdg-open), and the page that
// lists them.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace testbed {

class LocalPlatform;

struct LAUNCH_LINK {
  std::string key;    // "live4", "playback2", ...
  std::string title;  // what opening it does
  std::string url;
};

// The links for the platform at `now` (playback asks for the hour before).
std::vector<LAUNCH_LINK> LaunchLinks(const LocalPlatform& platform, time_t now);

// An HTML page with one link per entry; false when it cannot be written.
bool WriteLinkPage(const std::string& path, const std::vector<LAUNCH_LINK>& links);

}  // namespace testbed
