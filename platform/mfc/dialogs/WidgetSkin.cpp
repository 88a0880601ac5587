/*
 * Opens the widget skin package on the first call and hands out that same pointer afterwards.
 */
#include "WidgetSkin.h"

#include "solvind32/Solvind32.h"

CSkin* WidgetSkin() {
  static CSkin* skin = Skin_OpenPackageA("skin\\Public\\Widgets\\Widgets.dui", "skin\\Public\\Widgets\\Widgets.skn");
  return skin;
}
