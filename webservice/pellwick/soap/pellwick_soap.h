// Messages of the platform's single-sign-on service (cs1),
// document/literal. Unlike the other services, parameters and results are
// qualified with the service prefix. The namespace URI here only names the
// generated table; the library binds cs1 at run time from its setting
// (src/PellwickNamespaces.h).

//gsoap cs1 service name: remoteSsoService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://sso.service.brovisk.com/
//gsoap cs1 schema elementForm: qualified
//gsoap cs1 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__applyTokenResponse {
 public:
  std::string* return_;
};

class cs1__loginByStResponse {
 public:
  std::string* return_;
};

class cs1__verifyTokenResponse {
 public:
  std::string* return_;
};

int cs1__applyToken(std::string* arg0, cs1__applyTokenResponse& response);
int cs1__loginBySt(std::string* arg0, cs1__loginByStResponse& response);
int cs1__verifyToken(std::string* arg0, cs1__verifyTokenResponse& response);
