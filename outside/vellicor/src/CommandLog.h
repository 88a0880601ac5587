// One log line per received command: its number and name, its size and the
// fields of its record.
#pragma once

#include <string>

std::string DescribeCommand(int cmd, const void* data, int size);
