// Times towards the cascade gateway: local calendar fields, turned back into
// seconds by the zone's own rule (daylight saving included).
#pragma once

#include <cstdint>
#include <string>

// "%04d%02d%02dT%02d%02d%02dZ" of the local time (the Z is literal).
std::string GatewayTimeText(int64_t seconds);
// The seconds a gateway time text stands for; false unless all six numbers
// are there.
bool ParseGatewayTime(const std::string& text, int64_t& seconds);
// The seconds that the local calendar fields of `seconds` stand for.
int64_t NormalisedTime(int64_t seconds);
