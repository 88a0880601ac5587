/*
 * Holds one host per plug-in and picks by kind.
 */
#include "CPluginSet.h"

CPluginSet::CPluginSet() : m_vms("Tarrowen", true), m_cascade("Hollimere", false) {}

CPluginHost& CPluginSet::For(int platformKind) { return platformKind == kCascade ? m_cascade : m_vms; }
