// Messages of the platform's application-system service (cs1),
// document/literal, parameters unqualified. The namespace URI here only names
// the generated table; the library binds cs1 at run time from its setting
// (src/KelvarnNamespaces.h).

//gsoap cs1 service name: remoteAppSystemService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://app.service.brovisk.com/
//gsoap cs1 schema elementForm: unqualified
//gsoap cs1 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__entrys {
 public:
  std::string* key;
  std::string* value;
};

class cs1__extField {
 public:
  std::vector<cs1__entrys> entrys;
};

class cs1__appService {
 public:
  std::string* code;
  std::string* appCode;
  std::string* domainCode;
  std::string* ip;
  std::string* serverPort;
  std::string* httpPort;
  std::string* protocol;
  int* status;
  int* persist;
  std::string* remark;
  time_t* createTime;
  time_t* updateTime;
  std::string* appTypeCode;
  std::string* appName;
  cs1__extField* extField;
};

class cs1__findAppDomainCodeResponse {
 public:
  std::string* return_;
};

class cs1__findAllAppServiceWithExtFieldResponse {
 public:
  std::vector<cs1__appService> return_;
};

class cs1__findAppServiceByDomainCodeResponse {
 public:
  std::vector<cs1__appService> return_;
};

class cs1__findStreamAppServiceResponse {
 public:
  cs1__appService* return_;
};

int cs1__findAppDomainCode(std::string* arg0, cs1__findAppDomainCodeResponse& response);
int cs1__findAllAppServiceWithExtField(std::string* arg0, cs1__findAllAppServiceWithExtFieldResponse& response);
int cs1__findAppServiceByDomainCode(std::string* arg0, cs1__findAppServiceByDomainCodeResponse& response);
int cs1__findStreamAppService(std::string* arg0, std::string* arg1, std::string* arg2,
                              cs1__findStreamAppServiceResponse& response);
