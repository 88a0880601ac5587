// Messages of the platform's resource service (cs1), document/literal,
// parameters unqualified. The namespace URI here only names the generated
// table; the library binds cs1 at run time from its setting
// (src/DremmickNamespaces.h).

//gsoap cs1 service name: zembrikService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://resource.service.brovisk.com/
//gsoap cs1 schema elementForm: unqualified
//gsoap cs1 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__userPriv {
 public:
  std::string* st;
  std::string* userId;
};

class cs1__entry {
 public:
  std::string* key;
  std::string* value;
};

class cs1__map {
 public:
  std::vector<cs1__entry> entry;
};

class cs1__param4DynRes {
 public:
  std::string* appCode;
  time_t* createTime;
  std::string* customOrder;
  std::string* deviceIdx;
  std::string* enable;
  cs1__map* extraParam;
  cs1__map* extraStrParam;
  bool* findOtherApp;
  std::string* groupNodeIndexcode;
  int* id;
  bool* like;
  int* limit;
  std::string* name;
  std::string* originalIndexcode;
  std::string* remark;
  int* start;
  int timeSearchType;
  std::string* treeCode;
  std::string* treeNodeIndexcode;
  std::string* typeCode;
  time_t* updateTime;
};

class cs1__findDynResResponse {
 public:
  std::string* return_;
};

int cs1__findDynRes(cs1__userPriv* arg0, cs1__param4DynRes* arg1, cs1__findDynResResponse& response);
