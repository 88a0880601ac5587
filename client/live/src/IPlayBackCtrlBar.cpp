/*
 * Keeps one registered maker in a function-local static, so Make returns null until SetMaker has
 * supplied one.
 */
#include "live/IPlayBackCtrlBar.h"

namespace {
IPlayBackCtrlBar::Maker& TheMaker() {
  static IPlayBackCtrlBar::Maker maker;
  return maker;
}
}  // namespace

void IPlayBackCtrlBar::SetMaker(Maker maker) { TheMaker() = std::move(maker); }

std::unique_ptr<IPlayBackCtrlBar> IPlayBackCtrlBar::Make() {
  return TheMaker() ? TheMaker()() : nullptr;
}
