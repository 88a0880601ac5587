// FFmpeg's own messages go to the process log, not to stderr.
#pragma once

// Installs the route once per process; later calls do nothing.
void RouteFfmpegLog();
