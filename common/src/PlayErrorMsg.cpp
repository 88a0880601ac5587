/*
 * Maps numeric play error codes to message texts held as GBK. The three row functions write to one
 * global map through Add, either directly or by way of AddRange and AddSeries, and
 * InitPlayErrorMsg runs all three. GetPlayErrorMsg fills the map itself when it finds it empty, so
 * a caller need not run the set-up first.
 */
#include "common/PlayErrorMsg.h"

#include <initializer_list>
#include <utility>

#include "codepage/codepage.h"

std::map<int, std::string> g_mapPlayErrorMsg;

namespace {

// The texts as written here are UTF-8; the table holds them as GBK.
void Add(int code, const char* utf8) { g_mapPlayErrorMsg[code] = codepage::Utf8ToGbk(utf8); }

// Both ends are included: 1001 to 1016 gives sixteen codes the same text.
void AddRange(int first, int last, const char* utf8) {
  for (int code = first; code <= last; ++code) Add(code, utf8);
}

// Rows whose texts share a head and a tail around one item each.
void AddSeries(int first, const char* head, std::initializer_list<const char*> items, const char* tail) {
  // Codes follow the order of the list, so an item put in the middle shifts every later one. From
  // 1403 on, the third item gets 1405 and the tenth 1412.
  int code = first;
  for (const char* item : items) Add(code++, (std::string(head) + item + tail).c_str());
}

void AddGeneralAndWorkerRows() {
  const std::pair<int, const char*> rows[] = {
      {0, "操作成功"},
      {-1, "操作失败"},
      {10000, "获取播放配置信息失败"},
      {10001, "获取进程配置信息失败"},
      {10002, "加载客户端插件配置信息失败"},
      {10003, "程序出现参数异常"},
      {10004, "客户端插件不存在"},
      {12000, "播放器创建失败"},
      {12001, "非法的播放参数"},
      {12003, "获取播放插件失败"},
      {12004, "打开播放文件失败"},
      {12006, "打开视频流失败"},
      {12007, "开始播放失败"},
      {13000, "连接联网网关失败"},
      {13002, "发送录像查询请求失败"},
      {13003, "无法找到录像片段信息"},
      {13004, "发送录像回放请求失败"},
      {13006, "发送预览请求失败"},
      {13100, "连接VMS视频管理系统失败"},
      {13101, "从视频管理系统获取预览参数失败"},
      {13102, "正在加载级联插件"},
      {13103, "登陆设备接入网关失败"},
      {13104, "从设备取流失败"},
      {13105, "从视频管理系统获取回放参数失败"},
      {13106, "从流媒体取流参数错误"},
      {13107, "创建流媒体取流实例失败"},
      {13108, "从流媒体取流失败"},
      {13110, "无录像文件"},
      {13111, "获取回放参数失败，请确认已配置录像计划"},
      {400, "联网网关请求失败"},
      {401, "联网网关请求失败"},
  };
  for (const auto& [code, text] : rows) Add(code, text);
}

void AddGatewayProtocolRows() {
  AddRange(1001, 1016, "联网网关内部错误，请重启联网网关");
  Add(1201, "联网网关解析岚拓协议请求xml头错误");
  Add(1202, "联网网关解析岚拓协议响应xml头错误");
  Add(1203, "联网网关解析岚拓协议响应xml体错误");
  Add(1204, "联网网关解析岚拓协议请求xml体错误");
  Add(1205, "联网网关岚拓协议上级未注册");
  Add(1206, "联网网关岚拓协议推送目录上级回应失败");
  Add(1207, "联网网关岚拓协议，创建监听socket失败（7100");
  Add(1208, "联网网关岚拓协议，未找到对应的下级级联服务器");
  Add(1401, "联网网关初始化CMS WebService 服务失败");
  Add(1402, "联网网关启动 CMS WebService 服务失败");
  // Ten items take 1403 to 1412. An eleventh would land on 1413 and be overwritten by the row
  // below.
  AddSeries(1403, "联网网关从cms获取所有的",
            {"控制中心组织", "区域", "DRUMTAL信息", "vtdu信息", "ptz信息", "alarm信息", "yorlin信息",
             "cascade信息", "设备信息", "监控点信息"},
            "失败");
  Add(1413, "联网网关向cms发送下级目录信息失败");
  Add(1601, "联网网关找不到对应的监控点，请检查资源是否同步");
  Add(1602, "找不到对应的级联网关信息");
  // The four queue names take 1603 to 1606, right up to the row at 1607.
  AddSeries(1603, "联网网关插入任务到", {"ptz", "media", "db33", "dqvp"}, "队列失败");
  Add(1607, "联网网关找不到对应的下级级联服务器");
  Add(1608, "联网网关找不到对应的上级级联服务器");
  Add(1701, "联网网关云台控制时，获取ptz服务器信息失败");
  Add(1702, "联网网关与云台服务器通信失败");
  Add(1703, "云台服务器返回云台控制失败给联网网关");
  Add(1704, "联网网关云台控制命令由岚拓格式转换为db33格式失败");
  Add(1705, "联网网关云台控制命令由db33格式转换为岚拓格式失败");
}

void AddGatewayServiceRows() {
  Add(1801, "联网网关获取drumtal信息失败");
  Add(1802, "联网网关调用drumtal录像查询库，创建失败");
  Add(1803, "联网网关调用drumtal录像查询库，打开失败");
  Add(1804, "联网网关录像查询返回状态失败");
  Add(1805, "联网网关查询到的录像文件数为0");
  Add(1806, "联网网关录像分页查询开始序号大于文件总数");
  AddSeries(1901, "联网网关查询点播url，", {"对应文件列表不存在", "对应文件列表查询失败", "该文件在对应文件列表中不存在"},
            "");
  Add(2001, "联网网关未找到该监控点对应的设备信息");
  Add(2002, "联网网关未找到该监控点对应的区域信息");
  Add(2003, "联网网关未找到该监控点对应的VTDU服务器信息");
  Add(2004, "联网网关未找到该监控点对应的yorlin服务器信息");
  Add(2005, "联网网关该监控点在本级不存在");
  Add(2101, "连接联网网关流转发服务器失败");
  Add(2102, "联网网关向MEDIA服务器发送消息头失败");
  Add(2103, "联网网关向MEDIA服务器发送消息体失败");
  Add(2104, "联网网关从MEDIA服务器接收消息头失败");
  Add(2105, "联网网关从MEDIA服务器接收消息体失败");
  Add(2106, "联网网关MEDIA响应回复失败");
  Add(2107, "联网网关与MEDIA通信失败");
  Add(2108, "联网网关解析MEDIA返回报文错误");
  Add(2109, "联网网关超过处理上限");
  Add(2201, "联网网关监控点编码为空");
  Add(2202, "联网网关DB33协议，解析请求xml报文错误");
  Add(2203, "联网网关DB33协议，下级未注册");
  Add(2204, "联网网关DB33协议，未找到对应的下级级联服务器");
  Add(2205, "联网网关级联服务器用户编码为空");
  Add(2206, "联网网关级联服务器域编码为空");
  Add(2207, "联网网关监控点共享给上级节点信息未找到");
  Add(2208, "联网网关上级没有该项功能权限");
  Add(2209, "联网网关DB33协议，解析响应xml报文错误");
  Add(2210, "联网网关解析目录推送报文xml体错误");
  Add(2211, "联网网关解析编码错误");
  Add(2401, "联网网关mq模块初始化失败");
  // With an empty head and tail the items are whole texts, for 2501 to 2504.
  AddSeries(2501, "", {"联网网关找不到对应的media", "联网网关无media可用", "联网网关向media注册未成功", "联网网关SessionId不存在"},
            "");
  Add(2601, "联网网关共享给该上级的资源未找到");
  Add(2701, "联网网关命令响应超时");
}

}  // namespace

// Rows are assigned by code, so a second run rewrites the same entries and adds none. No code
// appears in two of the groups, so their order does not matter.
void InitPlayErrorMsg() {
  AddGeneralAndWorkerRows();
  AddGatewayProtocolRows();
  AddGatewayServiceRows();
}

// Returns 1 and replaces inOut with the GBK text if the code is known. Otherwise it returns 0 and
// leaves inOut alone, so a caller can put its own default text there beforehand.
int GetPlayErrorMsg(int code, std::string& inOut) {
  if (g_mapPlayErrorMsg.empty()) InitPlayErrorMsg();
  auto it = g_mapPlayErrorMsg.find(code);
  if (it == g_mapPlayErrorMsg.end()) return 0;
  inOut = it->second;
  return 1;
}
