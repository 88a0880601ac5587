// User-interface texts by key, in the user's language.
//
// Each language has one file "<language>.lng" in the folder "Language"
// beside the program: UTF-8 lines "KEY=text", "#" comments. Texts come back
// as GBK bytes. The language is "zh_CN" unless the setting KAVREL_UI_LANG
// names another, or Polvenna_SetLanguage chose one; a key the language's
// file lacks gives the key itself.
#pragma once

#include <string>

// The lookup callers bind (ordinal 1 of the shared library): fills `out`
// with the text of `key` and returns it.
std::string& Polvenna_GetText(std::string& out, const char* key);
std::string Polvenna_Text(const char* key);

// Switches the language (reloading its file); folder overrides the
// "Language" folder beside the program when not empty.
void Polvenna_SetLanguage(const char* language, const char* folder = nullptr);
std::string Polvenna_GetLanguage();
