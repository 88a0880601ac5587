/*
 * Holds the behaviour shared by controls of every kind: names to kinds and back, copying, moving,
 * searching and inherited state. Clone turns a skin's prototype tree into a live one tied to a
 * form, setting the parent links on which Visible and Enabled rely as they walk up to the root.
 */
#include "CSkinCtrl.h"

#include <cstring>

#include "CSkinForm.h"

namespace {
struct KindName {
  SkinKind kind;
  const char* name;
};
constexpr KindName kKinds[] = {
    {SkinKind::Label, "label"},   {SkinKind::Edit, "edit"},     {SkinKind::Button, "button"},
    {SkinKind::Check, "check"},   {SkinKind::Radio, "radio"},   {SkinKind::Combo, "combo"},
    {SkinKind::Slider, "slider"}, {SkinKind::List, "list"},     {SkinKind::Image, "image"},
    {SkinKind::Panel, "panel"},   {SkinKind::Host, "host"},     {SkinKind::TitleBar, "titlebar"},
    {SkinKind::Close, "close"},   {SkinKind::Row, "row"},       {SkinKind::Cell, "cell"},
    {SkinKind::Progress, "progress"}, {SkinKind::Calendar, "calendar"},
    {SkinKind::ScrollBar, "scrollbar"},
};
}  // namespace

// Gives an empty string, never null, for a kind that is not in the table.
const char* SkinKindName(SkinKind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "";
}

// Case is ignored, and *kind is left untouched when the name is unknown.
bool SkinKindFromName(const std::string& name, SkinKind* kind) {
  for (const auto& k : kKinds) {
    if (strcasecmp(k.name, name.c_str()) == 0) {
      *kind = k.kind;
      return true;
    }
  }
  // "frame" is a second name for a panel. It stays out of the table, so SkinKindName still answers
  // "panel".
  if (strcasecmp(name.c_str(), "frame") == 0) {
    *kind = SkinKind::Panel;
    return true;
  }
  return false;
}

// Copies what describes the control but not its passing state: hover, press, caret, scroll
// offsets, row data and hosted window start at their defaults. The copy's own parent is null until
// the caller sets it. A new descriptive field has to be added here, or clones lose it.
std::unique_ptr<CSkinCtrl> CSkinCtrl::Clone(CSkinForm* owner) const {
  auto copy = std::make_unique<CSkinCtrl>(kind, name);
  copy->form = owner;
  copy->rect = rect;
  copy->text = text;
  copy->tooltip = tooltip;
  copy->image = image;
  copy->font = font;
  copy->textColor = textColor;
  copy->bkColor = bkColor;
  copy->borderColor = borderColor;
  copy->align = align;
  copy->wrap = wrap;
  copy->shown = shown;
  copy->enabled = enabled;
  copy->checked = checked;
  copy->group = group;
  copy->maxLength = maxLength;
  copy->digitsOnly = digitsOnly;
  copy->items = items;
  copy->curSel = curSel;
  copy->itemHeight = itemHeight;
  copy->minimum = minimum;
  copy->maximum = maximum;
  copy->position = position;
  copy->page = page;
  copy->headerHeight = headerHeight;
  copy->rowHeight = rowHeight;
  copy->scrollBar = scrollBar;
  copy->multiSelect = multiSelect;
  copy->thirdState = thirdState;
  copy->readOnly = readOnly;
  copy->multiLine = multiLine;
  copy->cursor = cursor;
  copy->year = year;
  copy->month = month;
  copy->day = day;
  copy->viewYear = viewYear;
  copy->viewMonth = viewMonth;
  // A column owns its template through a unique_ptr and can't be copied whole, so the template is
  // cloned as well.
  for (const auto& c : columns) {
    SkinColumn col;
    col.title = c.title;
    col.width = c.width;
    if (c.cellTemplate) col.cellTemplate = c.cellTemplate->Clone(owner);
    copy->columns.push_back(std::move(col));
  }
  for (const auto& child : children) {
    auto c = child->Clone(owner);
    c->parent = copy.get();
    copy->children.push_back(std::move(c));
  }
  return copy;
}

// Column templates stay where they are, since their positions count from a cell and not from the
// form.
void CSkinCtrl::Offset(int dx, int dy) {
  OffsetRect(&rect, dx, dy);
  for (auto& c : children) c->Offset(dx, dy);
}

// Direct children are all tried before any grandchild, so a nearer match wins over a deeper one in
// an earlier sibling. The control itself is not tested.
CSkinCtrl* CSkinCtrl::Find(const std::string& wanted, bool deep) {
  for (auto& c : children) {
    if (strcasecmp(c->name.c_str(), wanted.c_str()) == 0) return c.get();
  }
  if (!deep) return nullptr;
  for (auto& c : children) {
    if (CSkinCtrl* found = c->Find(wanted, true)) return found;
  }
  return nullptr;
}

bool CSkinCtrl::Visible() const {
  for (const CSkinCtrl* c = this; c; c = c->parent) {
    if (!c->shown) return false;
  }
  return true;
}

// Disabling a panel thus disables everything in it without touching the children's own flags.
bool CSkinCtrl::Enabled() const {
  for (const CSkinCtrl* c = this; c; c = c->parent) {
    if (!c->enabled) return false;
  }
  return true;
}

bool CSkinCtrl::Contains(POINT pt) const { return PtInRect(&rect, pt) != 0; }

// Prototypes in the skin belong to no form and have nothing to redraw.
void CSkinCtrl::Invalidate() {
  if (form) form->Invalidate();
}
