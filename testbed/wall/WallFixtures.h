// Wall models for the tests and the wall server program. OneWall: wall 11
// ("wall-east") with one display area of two screens, windows 110 and 111.
#pragma once

#include <string>

#include "tvwall.pb.h"

namespace testbed {

inline vms::TvwallList OneWall() {
  vms::TvwallList list;
  vms::Tvwall* wall = list.add_tvwall_list();
  wall->set_tvwall_id(11);
  wall->set_tvwall_name("east");
  wall->set_index_code("wall-east");
  vms::DlpInfo* area = wall->add_dlp_list();
  for (auto [set, value] : {std::pair{&vms::DlpInfo::set_row, 1}, {&vms::DlpInfo::set_col, 2},
                            {&vms::DlpInfo::set_left, 0}, {&vms::DlpInfo::set_top, 0},
                            {&vms::DlpInfo::set_width, 600}, {&vms::DlpInfo::set_height, 300},
                            {&vms::DlpInfo::set_dlp_id, 3}})
    (area->*set)(value);
  for (int pos : {0, 1}) {
    vms::Monitor* screen = area->add_monitor_list();
    screen->set_pos(pos);
    screen->set_attached(true);
    vms::Wnd* wnd = screen->add_wnd_list();
    wnd->set_wnd_id(110 + pos);
    wnd->set_wnd_uri("w/" + std::to_string(110 + pos));
  }
  return list;
}

}  // namespace testbed
