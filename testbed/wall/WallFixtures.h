// Wall models for the tests and the wall server program. OneWall: wall 11
// ("wall-east") with one display area of two screens, windows 110 and 111.
// OneWallDecoded: the same wall with both screens on one decoder, windows
// 110 and 111 on its decode channels 1 and 2.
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

// A decoder on 127.0.0.1 with the login it takes.
inline vms::DecoderInfo LocalDecoder(int port, const std::string& user, const std::string& password) {
  vms::DecoderInfo decoder;
  decoder.set_id(1);
  decoder.set_ip_addr("127.0.0.1");
  decoder.set_port(port);
  decoder.set_decoder_type(0);
  decoder.set_used(true);
  decoder.set_name("decoder-1");
  decoder.set_user_name(user);
  decoder.set_password(password);
  return decoder;
}

inline vms::TvwallList OneWallDecoded(const vms::DecoderInfo& decoder) {
  vms::TvwallList list = OneWall();
  vms::Tvwall* wall = list.mutable_tvwall_list(0);
  *wall->add_decoder_list() = decoder;
  for (vms::Monitor& screen : *wall->mutable_dlp_list(0)->mutable_monitor_list()) {
    screen.set_decoder_id(decoder.id());
    screen.set_decoder_name(decoder.name());
    screen.set_monitor_name("screen-" + std::to_string(screen.pos() + 1));
    vms::Wnd* wnd = screen.mutable_wnd_list(0);
    *wnd->mutable_decoder() = decoder;
    wnd->set_decode_channel(screen.pos() + 1);
  }
  return list;
}

}  // namespace testbed
