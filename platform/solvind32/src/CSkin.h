// An open skin: the form prototypes of its layout file and the fonts,
// colours, images and menus of its resource file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CSkinCtrl.h"
#include "CSkinImage.h"
#include "CSkinMenu.h"

class CMarkup;

struct SkinFont {
  std::string face;  // GBK
  int size = 12;     // pixels
  bool bold = false;
  HFONT handle = 0;
};

struct SkinFormProto {
  std::string name;
  std::string title;
  int width = 400;
  int height = 300;
  COLORREF bkColor = RGB(0xF5, 0xF6, 0xF8);
  COLORREF borderColor = CLR_INVALID;
  std::unique_ptr<CSkinCtrl> root;  // a panel covering the form
};

class CSkin {
 public:
  ~CSkin();
  // Reads both files; false with the error code in *error.
  bool Load(const std::string& layoutFile, const std::string& resourceFile, bool usePolvenna, int* error);
  const SkinFormProto* FindForm(const std::string& name) const;
  CSkinMenu* FindMenu(const std::string& name);
  CSkinImage* FindImage(const std::string& name);
  // The image that draws every control of a kind without an image of its own.
  // Names are control kinds or parts: "comboarrow", "sliderthumb",
  // "scrollthumb", "progresstrack", "progressfill".
  CSkinImage* KindImage(const std::string& kind);
  // An image resource for a picture file a program shows; its name.
  std::string AddFileImage(const std::string& resolvedPath);
  // Faults found in the files (UTF-8 texts), in the order met.
  const std::vector<std::string>& Problems() const { return problems_; }
  HFONT Font(const std::string& name);
  // A colour attribute: "#RRGGBB" or the name of a colour of the skin.
  COLORREF Color(const std::string& value, COLORREF fallback) const;

 private:
  bool LoadResources(CMarkup& xml, const std::string& folder);
  void LoadControls(CMarkup& xml, CSkinCtrl* parent, int originX, int originY);
  std::unique_ptr<CSkinCtrl> ReadControl(CMarkup& xml, int originX, int originY);
  void ReadListParts(CMarkup& xml, CSkinCtrl* list);
  std::string Text(const std::string& utf8) const;
  void Problem(const std::string& what);
  void CheckAttributes(const CMarkup& xml, const std::string& tag, const std::string& name);

  bool usePolvenna_ = false;
  std::map<std::string, std::unique_ptr<SkinFormProto>> forms_;  // lower-case names
  std::map<std::string, std::unique_ptr<CSkinMenu>> menus_;
  std::map<std::string, std::unique_ptr<CSkinImage>> images_;
  std::map<std::string, SkinFont> fonts_;
  std::map<std::string, COLORREF> colors_;
  std::map<std::string, CSkinImage*> kindImages_;  // by kind name
  std::vector<std::string> problems_;
  std::string formName_;  // the form being read, for the problems' texts
};

// Lower-case copy, for names matched without regard to case.
std::string SkinLower(const std::string& s);
