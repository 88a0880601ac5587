// Filing a new snapshot or clip into the operator's work archive.
#pragma once

#include <cstdint>
#include <string>

// Copies folder + name into the archive's default folder (never over an
// existing file), writes the label descriptor beside a picture (kind 0) and
// registers the copy. source names the caller in the failure log. Returns
// the archive copy's path, empty when nothing was filed.
std::string AddFileToWorkArchive(const std::string& folder, const std::string& name, int kind, int64_t time,
                                 const std::string& indexCode, const char* source = "AddFileToWorkArchive");

// The label document of a picture. Values are GBK; the file is UTF-8, as
// its declaration says. 1 after an attempt, 0 for an empty path.
int WriteLabelDescriptor(const std::string& path, const std::string& longitude, const std::string& latitude,
                         const std::string& cameraName, const std::string& timeText);
// The document WriteLabelDescriptor writes (UTF-8).
std::string LabelDescriptorText(const std::string& longitude, const std::string& latitude,
                                const std::string& cameraName, const std::string& timeText);
