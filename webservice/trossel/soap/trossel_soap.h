// Messages of the platform's user service (cs1) and user-authorisation
// service (cs2), document/literal, parameters unqualified. The namespace
// URIs here only name the generated tables; the libraries bind the prefixes
// at run time from their settings (src/TrosselNamespaces.h).

//gsoap cs1 service name: remoteUserService
//gsoap cs1 service style: document
//gsoap cs1 service encoding: literal
//gsoap cs1 schema namespace: http://user.service.brovisk.com/
//gsoap cs1 schema elementForm: unqualified
//gsoap cs1 schema attributeForm: unqualified

//gsoap cs2 service name: userAuthWebService
//gsoap cs2 service style: document
//gsoap cs2 service encoding: literal
//gsoap cs2 schema namespace: http://auth.service.brovisk.com/
//gsoap cs2 schema elementForm: unqualified
//gsoap cs2 schema attributeForm: unqualified

#import "stlvector.h"

class cs1__entry {
 public:
  std::string* key;
  std::string* value;
};

class cs1__userExts {
 public:
  std::vector<cs1__entry> entry;
};

class cs1__user {
 public:
  std::string* cardId;
  std::string* cascadeDomainCode;
  std::string* cascadePwd;
  int cascadeSync;
  std::string* code;
  time_t* createTime;
  std::string* deprecatedPwd;
  std::string* deptIndexCode;
  std::string* email;
  time_t* expireTime;
  int extendDeptAuth;
  std::string* id;
  std::string* ipAddress;
  std::string* ipSegment;
  time_t* lastLoginTime;
  int lastLoginType;
  time_t* lastPwdModifiedTime;
  int loginStrategy;
  int loginTimes;
  int loginType;
  std::string* macAddress;
  std::string* name;
  time_t* nowLoginTime;
  int onlineNumber;
  std::string* orgIndexCode;
  std::string* ownerUserId;
  int persist;
  std::string* phone;
  int priority;
  std::string* pwd;
  std::string* realName;
  std::string* remark;
  std::string* shortLetter;
  std::string* shortNum;
  std::string* spellings;
  int status;
  int tickable;
  time_t* updateTime;
  cs1__userExts* userExts;
  int weight;
};

class cs1__getUserResponse {
 public:
  cs1__user* return_;
};

int cs1__getUser(std::string* arg0, cs1__getUserResponse& response);

class cs2__loginInfo {
 public:
  std::string* ipAddress;
  std::string* macAddress;
  std::string* serverIpAddress;
  std::string* sessionId;
  std::string* tgt;
};

class cs2__findAuthCodesResponse {
 public:
  std::string* return_;
};

int cs2__findAuthCodes(std::string* arg0, std::string* arg1, cs2__loginInfo* arg2,
                       cs2__findAuthCodesResponse& response);
