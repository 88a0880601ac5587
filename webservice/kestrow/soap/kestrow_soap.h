// Messages of the platform's operation-log service (cs1), document/literal,
// parameters unqualified. The namespace URI here only names the generated
// table; the library binds cs1 at run time from its setting
// (src/KestrowNamespaces.h).

//gsoap cs1 service name: remoteOperLogService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://operlog.service.brovisk.com/
//gsoap cs1 schema elementForm: unqualified
//gsoap cs1 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__operationLog {
 public:
  std::string* act;
  std::string* appCode;
  std::string* business;
  std::string* content;
  time_t* createTime;
  std::string* creator;
  int id;
  std::string* ip;
  std::string* mac;
  std::string* objectOrgIds;
  std::string* objectOrgNames;
  int operateResult;
  std::string* operator_;
  std::string* operatorObjectKeys;
  std::string* operatorObjectType;
  std::string* operatorObjectValues;
  std::string* operatorOrgId;
  std::string* operatorOrgName;
  std::string* searchInfo;
  time_t* updateTime;
  std::string* userId;
};

class cs1__saveResponse {
 public:
  std::string* return_;
};

int cs1__save(cs1__operationLog* arg0, cs1__saveResponse& response);
