/*
 * Turns a layout file and a resource file into form prototypes and named resources. Load reads the
 * resources first, then walks the layout depth-first through LoadControls, ReadControl and
 * ReadListParts, shifting nested positions to form coordinates. Faults that need not stop the
 * loading are gathered in problems_, prefixed with the form being read. Later lookups go by
 * lower-case key and hand out pointers the skin still owns; fonts are created at their first use.
 */
#include "CSkin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SkinCheck.h"
#include "SkinPath.h"
#include "codepage/codepage.h"
#include "markup/Markup.h"
#include "polvenna/Polvenna.h"

// Folds just the ASCII letters, whatever the locale, so bytes of multi-byte characters above 0x7F
// pass through unchanged.
std::string SkinLower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

// The fallback stands in for a missing or empty attribute. Text that is no number goes through
// atoi and gives 0, not the fallback.
int Int(const std::string& v, int fallback) { return v.empty() ? fallback : std::atoi(v.c_str()); }
// A non-empty value other than "0" counts as true, even the word "false".
bool Flag(const std::string& v, bool fallback) { return v.empty() ? fallback : v != "0"; }

UINT ParseAlign(const std::string& v) {
  if (v == "center") return DT_CENTER;
  if (v == "right") return DT_RIGHT;
  return DT_LEFT;
}

}  // namespace

// Font creates handles lazily, so a font that was never asked for still has none to delete.
CSkin::~CSkin() {
  for (auto& f : fonts_) {
    if (f.second.handle) DeleteObject(f.second.handle);
  }
}

std::string CSkin::Text(const std::string& utf8) const { return codepage::Utf8ToGbk(utf8); }

// For "#2B6CC4" v is 0x2B6CC4: the shift by 16 leaves 0x2B for red, the shift by 8 cut to a byte
// gives 0x6C for green, and the low byte 0xC4 is blue. Anything else is looked up as a name, so
// the colour must have been loaded before it is used.
COLORREF CSkin::Color(const std::string& value, COLORREF fallback) const {
  if (value.empty()) return fallback;
  if (value[0] == '#' && value.size() == 7) {
    unsigned long v = std::strtoul(value.c_str() + 1, nullptr, 16);
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
  }
  auto it = colors_.find(SkinLower(value));
  return it == colors_.end() ? fallback : it->second;
}

// A path that can't be resolved gives SKIN_ERR_FILE; a file that doesn't load, or lacks its
// expected root element, gives SKIN_ERR_FORMAT. Lesser faults go to problems_ and the load still
// succeeds.
bool CSkin::Load(const std::string& layoutFile, const std::string& resourceFile, bool usePolvenna, int* error) {
  usePolvenna_ = usePolvenna;
  std::string layout = SkinResolvePath(layoutFile);
  std::string resources = SkinResolvePath(resourceFile);
  CMarkup lay, res;
  if (layout.empty() || resources.empty() || !lay.Load(layout) || !res.Load(resources)) {
    *error = (layout.empty() || resources.empty()) ? SKIN_ERR_FILE : SKIN_ERR_FORMAT;
    return false;
  }
  // The resources must come before the layout, as Color looks up names in colors_ while the forms
  // are read.
  if (!LoadResources(res, SkinFolderOf(resources))) {
    *error = SKIN_ERR_FORMAT;
    return false;
  }
  if (!lay.FindElem("Skin")) {
    *error = SKIN_ERR_FORMAT;
    return false;
  }
  lay.IntoElem();
  while (lay.FindElem("Form")) {
    auto form = std::make_unique<SkinFormProto>();
    form->name = lay.GetAttrib("name");
    // Set before the attributes are checked, so that problems found from here on carry the form's
    // name.
    formName_ = form->name;
    CheckAttributes(lay, "Form", form->name);
    form->title = Text(lay.GetAttrib("title"));
    form->width = Int(lay.GetAttrib("width"), 400);
    form->height = Int(lay.GetAttrib("height"), 300);
    form->bkColor = Color(lay.GetAttrib("bkcolor"), form->bkColor);
    form->borderColor = Color(lay.GetAttrib("border"), CLR_INVALID);
    form->root = std::make_unique<CSkinCtrl>(SkinKind::Panel, form->name);
    // The root starts at 0,0, which makes the positions of its children form coordinates from the
    // outset.
    form->root->rect = RECT{0, 0, form->width, form->height};
    lay.IntoElem();
    LoadControls(lay, form->root.get(), 0, 0);
    lay.OutOfElem();
    // A form without a name can't be looked up and is dropped here. Of two forms whose names
    // differ at most in case, the later one replaces the earlier.
    if (!form->name.empty()) forms_[SkinLower(form->name)] = std::move(form);
  }
  *error = SKIN_OK;
  return true;
}

// Elements are taken in file order, so a Color must stand before the Image or Color that refers to
// it by name. Returns false just for a missing Resources element.
bool CSkin::LoadResources(CMarkup& xml, const std::string& folder) {
  if (!xml.FindElem("Resources")) return false;
  xml.IntoElem();
  while (xml.FindElem()) {
    std::string tag = xml.GetTagName();
    std::string name = SkinLower(xml.GetAttrib("name"));
    CheckAttributes(xml, tag, xml.GetAttrib("name"));
    if (tag == "Color") {
      colors_[name] = Color(xml.GetAttrib("value"), RGB(0, 0, 0));
    } else if (tag == "Font") {
      SkinFont f;
      f.face = Text(xml.GetAttrib("face"));
      f.size = Int(xml.GetAttrib("size"), 12);
      f.bold = Flag(xml.GetAttrib("bold"), false);
      fonts_[name] = f;
    } else if (tag == "Image") {
      auto img = std::make_unique<CSkinImage>();
      img->name = xml.GetAttrib("name");
      std::string file = xml.GetAttrib("file");
      if (!file.empty()) img->path = SkinResolvePath(folder + "/" + file);
      // The image is kept even when its file isn't found, with an empty path and whatever colour
      // it was given.
      if (!file.empty() && img->path.empty()) Problem("image '" + img->name + "': no file " + file);
      img->color = Color(xml.GetAttrib("color"), CLR_INVALID);
      img->states = std::max(1, Int(xml.GetAttrib("states"), 1));
      std::string slice = xml.GetAttrib("slice");
      if (!slice.empty() && !SkinParseRect(slice, &img->slice)) Problem("image '" + img->name + "': bad slice " + slice);
      std::string kind = SkinLower(xml.GetAttrib("kind"));
      // The raw pointer is taken before the move below empties img. Moving a unique_ptr leaves the
      // image at its address, so kindImages_ can point at what images_ owns.
      if (!kind.empty()) kindImages_[kind] = img.get();
      images_[name] = std::move(img);
    } else if (tag == "Menu") {
      auto menu = std::make_unique<CSkinMenu>();
      menu->name = xml.GetAttrib("name");
      xml.IntoElem();
      while (xml.FindElem()) {
        CheckAttributes(xml, xml.GetTagName(), menu->name);
        SkinMenuItem item;
        // A child element with another tag than Separator is read as an ordinary item.
        item.separator = xml.GetTagName() == "Separator";
        item.id = static_cast<UINT>(Int(xml.GetAttrib("id"), 0));
        item.text = Text(xml.GetAttrib("text"));
        item.enabled = Flag(xml.GetAttrib("enabled"), true);
        menu->items.push_back(item);
      }
      xml.OutOfElem();
      menus_[name] = std::move(menu);
    }
  }
  xml.OutOfElem();
  return true;
}

// Positions in the file are relative to the parent, and the origin passed in is the parent's
// corner in the form. A control at 5,5 inside a panel at 10,20 ends up at 15,25, and its own
// children are then placed from there.
void CSkin::LoadControls(CMarkup& xml, CSkinCtrl* parent, int originX, int originY) {
  while (xml.FindElem()) {
    std::string tag = xml.GetTagName();
    if (tag != "Control") CheckAttributes(xml, tag, parent->name);
    if (tag == "Item" && parent->kind == SkinKind::Combo) {
      parent->items.push_back({Text(xml.GetAttrib("text")), Int(xml.GetAttrib("data"), 0)});
    } else if (tag == "Column" && parent->kind == SkinKind::List) {
      SkinColumn col;
      col.title = Text(xml.GetAttrib("title"));
      col.width = Int(xml.GetAttrib("width"), 80);
      parent->columns.push_back(std::move(col));
    } else if (tag == "Template" && parent->kind == SkinKind::List) {
      ReadListParts(xml, parent);
    } else if (tag == "Control") {
      auto ctrl = ReadControl(xml, originX, originY);
      // The cursor has not entered the element yet, so a control of unknown kind is skipped
      // together with everything inside it.
      if (!ctrl) continue;
      ctrl->parent = parent;
      CSkinCtrl* raw = ctrl.get();
      parent->children.push_back(std::move(ctrl));
      xml.IntoElem();
      LoadControls(xml, raw, raw->rect.left, raw->rect.top);
      xml.OutOfElem();
    } else {
      Problem("'" + parent->name + "': element <" + tag + "> is not taken here, left out");
    }
  }
}

// <Template column="n"> holds the one control each cell of that column
// clones, placed from the cell's top left.
void CSkin::ReadListParts(CMarkup& xml, CSkinCtrl* list) {
  // A column past the end makes the vector grow: column="2" with one column declared gives three,
  // the new ones untitled and 0 wide. Column elements that follow are appended after them.
  size_t column = static_cast<size_t>(Int(xml.GetAttrib("column"), 0));
  if (column >= list->columns.size()) list->columns.resize(column + 1);
  xml.IntoElem();
  if (xml.FindElem("Control")) {
    auto tpl = ReadControl(xml, 0, 0);
    if (tpl) {
      CSkinCtrl* raw = tpl.get();
      xml.IntoElem();
      LoadControls(xml, raw, raw->rect.left, raw->rect.top);
      xml.OutOfElem();
      list->columns[column].cellTemplate = std::move(tpl);
    }
  }
  xml.OutOfElem();
}

// Returns null for an unknown kind alone; a bad rect is reported and the control kept. Fallbacks
// taken from the new control itself keep the class's default, so a missing itemheight leaves 22.
std::unique_ptr<CSkinCtrl> CSkin::ReadControl(CMarkup& xml, int originX, int originY) {
  SkinKind kind;
  std::string name = xml.GetAttrib("name");
  if (!SkinKindFromName(xml.GetAttrib("kind"), &kind)) {
    Problem("control '" + name + "': unknown kind '" + xml.GetAttrib("kind") + "', left out");
    return nullptr;
  }
  CheckAttributes(xml, "Control", name);
  auto c = std::make_unique<CSkinCtrl>(kind, name);
  std::string rect = xml.GetAttrib("rect");
  if (!SkinParseRect(rect, &c->rect)) Problem("control '" + name + "': bad rect '" + rect + "'");
  OffsetRect(&c->rect, originX, originY);
  std::string key = xml.GetAttrib("textkey");
  // The text key wins over the text attribute only when the skin was loaded with usePolvenna;
  // without it the key is ignored.
  c->text = (usePolvenna_ && !key.empty()) ? Polvenna_Text(key.c_str()) : Text(xml.GetAttrib("text"));
  c->tooltip = Text(xml.GetAttrib("tooltip"));
  c->image = xml.GetAttrib("image");
  c->font = SkinLower(xml.GetAttrib("font"));
  c->textColor = Color(xml.GetAttrib("color"), c->textColor);
  c->bkColor = Color(xml.GetAttrib("bkcolor"), c->bkColor);
  c->borderColor = Color(xml.GetAttrib("border"), c->borderColor);
  std::string align = xml.GetAttrib("align");
  bool centred = kind == SkinKind::Button || kind == SkinKind::Close;
  // An explicit align attribute wins over the centring that buttons and close controls get by
  // default.
  c->align = ParseAlign(align.empty() && centred ? "center" : align);
  c->wrap = Flag(xml.GetAttrib("wrap"), false);
  c->shown = Flag(xml.GetAttrib("visible"), true);
  c->enabled = Flag(xml.GetAttrib("enabled"), true);
  c->checked = Flag(xml.GetAttrib("checked"), false);
  c->group = xml.GetAttrib("group");
  c->maxLength = Int(xml.GetAttrib("maxlen"), 0);
  c->digitsOnly = Flag(xml.GetAttrib("digits"), false);
  c->itemHeight = Int(xml.GetAttrib("itemheight"), c->itemHeight);
  c->minimum = Int(xml.GetAttrib("min"), 0);
  c->maximum = Int(xml.GetAttrib("max"), 100);
  // Falls back to the minimum, which therefore has to be read first: min="10" without pos starts
  // at 10.
  c->position = Int(xml.GetAttrib("pos"), c->minimum);
  c->rowHeight = Int(xml.GetAttrib("rowheight"), c->rowHeight);
  c->headerHeight = Int(xml.GetAttrib("headerheight"), kind == SkinKind::List ? 24 : 0);
  c->scrollBar = Flag(xml.GetAttrib("scrollbar"), false);
  c->multiSelect = Flag(xml.GetAttrib("multiselect"), false);
  c->page = Int(xml.GetAttrib("page"), 0);
  c->readOnly = Flag(xml.GetAttrib("readonly"), false);
  c->multiLine = Flag(xml.GetAttrib("multiline"), false);
  c->cursor = SkinCursorFromName(xml.GetAttrib("cursor"));
  return c;
}

const SkinFormProto* CSkin::FindForm(const std::string& name) const {
  auto it = forms_.find(SkinLower(name));
  return it == forms_.end() ? nullptr : it->second.get();
}

CSkinMenu* CSkin::FindMenu(const std::string& name) {
  auto it = menus_.find(SkinLower(name));
  return it == menus_.end() ? nullptr : it->second.get();
}

void CSkin::Problem(const std::string& what) {
  problems_.push_back(formName_.empty() ? what : "form '" + formName_ + "': " + what);
}

void CSkin::CheckAttributes(const CMarkup& xml, const std::string& tag, const std::string& name) {
  std::string unknown = SkinUnknownAttribute(xml, tag);
  if (!unknown.empty()) Problem(tag + " '" + name + "': unknown attribute '" + unknown + "'");
}

CSkinImage* CSkin::KindImage(const std::string& kind) {
  auto it = kindImages_.find(SkinLower(kind));
  return it == kindImages_.end() ? nullptr : it->second;
}

// The path is part of the key, so a second call for the same file finds the image already there
// and returns the same name. That name can be passed to FindImage.
std::string CSkin::AddFileImage(const std::string& resolvedPath) {
  std::string name = "file:" + resolvedPath;
  // The lookup inserts an empty pointer for a new key, which the test below tells from an image
  // already present.
  auto& img = images_[SkinLower(name)];
  if (!img) {
    img = std::make_unique<CSkinImage>();
    img->name = name;
    img->path = resolvedPath;
  }
  return name;
}

CSkinImage* CSkin::FindImage(const std::string& name) {
  auto it = images_.find(SkinLower(name));
  return it == images_.end() ? nullptr : it->second.get();
}

// An unknown name falls back to the "default" font, and a skin without one gets a built-in entry
// under that key. The name is matched as given, so it must be lower case already, as ReadControl
// makes it. The handle is cached and belongs to the skin: callers must not delete it.
HFONT CSkin::Font(const std::string& name) {
  auto it = fonts_.find(name.empty() ? "default" : name);
  if (it == fonts_.end()) it = fonts_.find("default");
  if (it == fonts_.end()) {
    SkinFont f;
    f.face = codepage::Utf8ToGbk("微软雅黑");
    it = fonts_.emplace("default", f).first;
  }
  SkinFont& f = it->second;
  if (f.handle == 0) {
    // A negative height asks for the character height without internal leading, so size 12 gives
    // characters 12 units high.
    f.handle = CreateFontA(-f.size, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0,
                           ANTIALIASED_QUALITY, 0, f.face.c_str());
  }
  return f.handle;
}
