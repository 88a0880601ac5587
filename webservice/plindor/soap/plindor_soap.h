// Messages of the platform's tool service (cs1), current protocol,
// document/literal, parameters unqualified. The namespace URI here only
// names the generated table; the library binds cs1 at run time from its
// setting (src/PlindorNamespaces.h).

//gsoap cs1 service name: toolService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://tool.service.brovisk.com/
//gsoap cs1 schema elementForm: unqualified
//gsoap cs1 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__header {
 public:
  std::string* appCode;
  std::string* operationCode;
  int operator_;
  std::string* requestTime;
  std::string* token;
};

class cs1__result {
 public:
  int resultCode;
  std::string* resultMsg;
};

class cs1__toolResp {
 public:
  cs1__result* result;
};

class cs1__logReq {
 public:
  cs1__header* header;
  std::string* act;
  std::string* business;
  std::string* code;
  std::string* desc;
  std::string* ip;
  std::string* mac;
  std::string* type;
};

class cs1__logResp {
 public:
  cs1__result* result;
};

class cs1__saveResponse {
 public:
  cs1__toolResp* return_;
};

class cs1__logResponse {
 public:
  cs1__logResp* return_;
};

int cs1__save(std::string* arg0, cs1__saveResponse& response);
int cs1__log(cs1__logReq* arg0, cs1__logResponse& response);
