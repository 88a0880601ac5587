// Messages of the platform's tool service (cs1), older protocol,
// document/literal, parameters unqualified. The namespace URI here only
// names the generated table; the library binds cs1 at run time from its
// setting (src/Plindor14Namespaces.h).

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

class cs1__toolSaveCaseResourcesReq {
 public:
  cs1__header* header;
  int caseArchiveId;
  std::string* relationResId;
  std::string* resourceDetail;
  int resourceId;
  std::string* resourceName;
  std::string* resourceType;
  int source;
  std::string* userId;
};

class cs1__saveCaseResourceResp {
 public:
  cs1__result* result;
  int resourceId;
};

class cs1__saveCaseResourceResponse {
 public:
  cs1__saveCaseResourceResp* return_;
};

int cs1__saveCaseResource(cs1__toolSaveCaseResourcesReq* arg0, cs1__saveCaseResourceResponse& response);
