// Process-wide state of the engine: open skins, forms by window, the last
// error and the text-library switch.
#pragma once

#include <string>

#include <memory>

#include "winapi/wintypes.h"

class CSkin;
class CSkinForm;

void SkinRegistry_AddForm(HWND hwnd, CSkinForm* form);
void SkinRegistry_RemoveForm(HWND hwnd);
CSkinForm* SkinRegistry_FindForm(HWND hwnd);

// The shared data behind a skin handle; null for an unknown handle.
std::shared_ptr<CSkin> SkinRegistry_Shared(CSkin* skin);
// A process skin is one the program opened; the first still open is the
// current skin. Skins of libraries are never current.
void SkinRegistry_AddSkin(std::shared_ptr<CSkin> skin, bool processSkin);
void SkinRegistry_RemoveSkin(CSkin* skin);
CSkin* SkinRegistry_Current();

void SkinRegistry_SetError(int error, const std::string& text = std::string());
const char* SkinRegistry_GetErrorText();
int SkinRegistry_GetError();
void SkinRegistry_SetUsePolvenna(bool use);
bool SkinRegistry_UsePolvenna();
