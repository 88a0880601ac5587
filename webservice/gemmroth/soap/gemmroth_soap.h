// Messages of the platform's video-management service for clients
// ("CuService"), document/literal, parameters unqualified. The operations
// carry cs2 (the client service); cs1 (the video-management web service) is
// bound but unused. The namespace URIs here only name the generated table;
// the library binds both prefixes at run time from its settings
// (src/GemmrothNamespaces.h).

//gsoap cs1 schema namespace: http://ws.vms.brovisk.com/
//gsoap cs1 schema elementForm: unqualified

//gsoap cs2 service name: CuService
//gsoap cs2 service style: document
//gsoap cs2 service encoding: literal
//gsoap cs2 schema namespace: http://cu.ws.vms.brovisk.com/
//gsoap cs2 schema elementForm: unqualified
//gsoap cs2 schema attributeForm: unqualified

#import "stlvector.h"

class cs2__getStreamServiceByCameraIndexCodesResponse {
 public:
  std::string* return_;
};

class cs2__getDrumtalServiceByCameraIndexCodesResponse {
 public:
  std::string* return_;
};

class cs2__getResourceListResponse {
 public:
  std::string* return_;
};

class cs2__getPtzInfosResponse {
 public:
  std::string* return_;
};

class cs2__savePresetInfoResponse {
 public:
  std::string* return_;
};

int cs2__getStreamServiceByCameraIndexCodes(std::string* token, int type, std::string* cameraIndexCodes,
                                            LONG64 netZoneId,
                                            cs2__getStreamServiceByCameraIndexCodesResponse& response);
int cs2__getDrumtalServiceByCameraIndexCodes(std::string* token, std::string* cameraIndexCodes, LONG64 netZoneId,
                                             std::string* recordType, int playWndIndex,
                                             cs2__getDrumtalServiceByCameraIndexCodesResponse& response);
int cs2__getResourceList(std::string* resourceTypeCode, std::string* resourceIndexCode, LONG64 netZoneId,
                         cs2__getResourceListResponse& response);
int cs2__getPtzInfos(std::string* token, std::string* cameraIndexCode, int type, cs2__getPtzInfosResponse& response);
int cs2__savePresetInfo(std::string* token, std::string* cameraIndexCode, int type, std::string* name, int num,
                        cs2__savePresetInfoResponse& response);
