// Where the earlier build (LAYOUT_EARLIER_BUILD) behaves differently and the
// shared code asks at run time rather than in a block of its own.
#pragma once

class LayoutVariant {
 public:
#ifdef LAYOUT_EARLIER_BUILD
  static constexpr bool kEarlier = true;
#else
  static constexpr bool kEarlier = false;
#endif
  // The current build lets an accepted drawn window swallow the SELECTED
  // of the release that drew it; the earlier one posts it.
  static constexpr bool kDrawSuppressesSelection = !kEarlier;
  // The earlier toolbar labels its buttons with fixed texts where the
  // current one hands the skin text keys, reports its clicks with lParam 0
  // (the speed with the chosen value), leaves the play box alone when the
  // speed changes and never moves the slider when it is placed.
  static constexpr bool kEarlierToolbar = kEarlier;
  // The earlier layout window makes no toolbar for a window too small to
  // show one; the current one makes it and keeps it hidden.
  static constexpr bool kToolbarOnlyWithBand = kEarlier;
  // An earlier cruise window keeps its place when a drag leaves the area
  // (the current one is shifted back in, and snapped to the grid lines over
  // the wall), and closing one selects nothing.
  static constexpr bool kCruiseKeepsPlace = kEarlier;
  // The earlier frame hands its size to the model as it comes, with no
  // minimum of its own, grows to whatever the model asks and has no
  // button besides the close box.
  static constexpr bool kFrameFollowsModel = kEarlier;
};
