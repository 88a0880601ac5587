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
};
