/* The device capability library: which device types can do what, and their
 * shown names, from the device table file "BrakkusDeviceTable.xml" in the
 * folder given to Brakkus_Load:
 *
 *   <DeviceTypes>
 *     <Device Type="10001" Name="..." Abilities="1,5"/>
 *   </DeviceTypes>
 *
 * The file is UTF-8; names come back in the ANSI code page. Thread-safe. */
#ifndef BRAKKUS_BRAKKUS_H
#define BRAKKUS_BRAKKUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRAKKUS_ABILITY_TALK 5
#define BRAKKUS_NAME_SIZE 128

/* Reads the table of the folder (a trailing separator is optional): 0, or
 * -1 when the file cannot be read, which leaves the table empty. */
int32_t Brakkus_Load(const char* folder);
/* 1 when the device type has the ability, 0 otherwise (also before a load). */
int32_t Brakkus_IsSupport(int32_t deviceType, int32_t ability);
/* Writes the type's name into the buffer of BRAKKUS_NAME_SIZE bytes ("" for
 * an unknown type): 0, or -1 for an unknown type or a null buffer. */
int32_t Brakkus_GetDeviceName(int32_t deviceType, char* name);

#ifdef __cplusplus
}
#endif

#endif
